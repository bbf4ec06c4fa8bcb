#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

namespace wrenhold::text {

// Names compared ignoring case, as EqualsIgnoreCase compares them, at a constant cost per name
// however many there are: for "no two alike" rules and look-ups over lists of any length.
class IgnoreCaseSet {
public:
    // Adds the name; false when a name equal to it ignoring case is there already.
    bool Add(std::string_view name);

    [[nodiscard]] bool Contains(std::string_view name) const;

private:
    std::unordered_set<std::string> folded_;
};

}  // namespace wrenhold::text
