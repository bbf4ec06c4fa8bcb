#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace wrenhold::monitor {

// The batches that raise a store's tables from the version before to Version, each run as its own
// command, in order.
struct SchemaStep {
    std::int32_t Version;
    std::span<const std::string_view> Batches;
};

}  // namespace wrenhold::monitor
