#pragma once

#include <cstddef>

namespace wrenhold::ondrel::detail {

// The hash of a record of the history store, consistent with its equality; the base of the
// records' std::hash, defined for each of them in RecordHashes.cpp.
template <typename Record>
struct RecordHasher {
    [[nodiscard]] std::size_t operator()(const Record& record) const;
};

}  // namespace wrenhold::ondrel::detail
