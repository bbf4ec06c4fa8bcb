#include "engine/probes/aws/AzureAnswer.h"

#include "engine/project/OndrelException.h"

#include <boost/json/object.hpp>
#include <boost/json/string.hpp>
#include <fmt/format.h>

#include <limits>

namespace wrenhold::ondrel::azure_answer {

const boost::json::value* Member(const boost::json::value* value, std::string_view name) noexcept {
    const boost::json::object* object = value == nullptr ? nullptr : value->if_object();
    return object == nullptr ? nullptr : object->if_contains(name);
}

std::optional<std::string> Text(const boost::json::value* value, std::string_view name) {
    const boost::json::value* member = Member(value, name);
    const boost::json::string* text = member == nullptr ? nullptr : member->if_string();
    if (text == nullptr) return std::nullopt;
    return std::string(*text);
}

const boost::json::value& Properties(const boost::json::value& answer, std::string_view resource) {
    const boost::json::value* properties = Member(&answer, "properties");
    if (properties == nullptr) {
        throw OndrelException(fmt::format("Azure answered about {} without its properties. Try again later.", resource));
    }
    return *properties;
}

std::int64_t Count(const boost::json::value* value, std::string_view name, std::string_view resource) {
    const boost::json::value* member = Member(value, name);
    if (member == nullptr) return 0;
    if (const std::int64_t* number = member->if_int64()) return *number;
    // The parser keeps a whole number as unsigned only when it is beyond the signed range.
    if (const std::uint64_t* number = member->if_uint64();
        number != nullptr && *number <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return static_cast<std::int64_t>(*number);
    }
    throw OndrelException(
        fmt::format("Azure gave the {} of {} as something that is not a whole number. Try again later.", name, resource));
}

}  // namespace wrenhold::ondrel::azure_answer
