#pragma once

#include <optional>
#include <string>

namespace wrenhold::ondrel {

// One labelled line of a check's details, such as "Status" and "200 OK". A probe gives both; a
// detail the collector stored may lack either, which stays absent and is written back as null.
struct CheckDetail {
    std::optional<std::string> Name{};
    std::optional<std::string> Value{};

    friend bool operator==(const CheckDetail&, const CheckDetail&) = default;
};

}  // namespace wrenhold::ondrel
