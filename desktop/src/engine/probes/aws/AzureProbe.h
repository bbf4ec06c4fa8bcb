#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/probes/aws/AzureResourceType.h"

namespace wrenhold::ondrel {

// The probe of azure monitors.
class AzureProbe {
public:
    // The watched type of a resource id (trimmed; letter case does not count), or nothing when
    // the id is not a resource id or names a type that is not watched. Pure; safe from any thread.
    [[nodiscard]] static std::optional<AzureResourceType> TypeOf(std::string_view id);

    // The type in words, such as "virtual machine"; a number outside the enumeration reads as the last type.
    [[nodiscard]] static std::string_view Words(AzureResourceType type) noexcept;

    // A resource id's group, "/" and name, then "/" and the child's name when it has one
    // ("rg-web/shop-db/orders"); an id of another shape unchanged.
    [[nodiscard]] static std::string Short(std::string_view id);
};

}  // namespace wrenhold::ondrel
