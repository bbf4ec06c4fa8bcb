// Reading the arguments of an assistant action: the arguments object's named text and number.
#include "app/ViewModels/OndrelActions.h"

#include "core/text/Text.h"

#include <boost/json/value.hpp>

#include <charconv>
#include <limits>

namespace wrenhold::desktop {

namespace {

// The white space a number written as text may have around it: tab to carriage return, and space.
bool IsNumberSpace(char c) noexcept { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A whole number as text, with white space around it and one leading sign allowed; none when the
// text holds anything else or the number does not fit.
std::optional<std::int32_t> ParseWhole(std::string_view text) {
    while (!text.empty() && IsNumberSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsNumberSpace(text.back())) text.remove_suffix(1);
    // from_chars takes a minus but no plus; a plus followed by another sign is no number.
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('-')) return std::nullopt;
    }
    std::int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end) return std::nullopt;
    return value;
}

const boost::json::value* Member(const boost::json::value& arguments, std::string_view name) {
    const boost::json::object* object = arguments.if_object();
    return object == nullptr ? nullptr : object->if_contains(name);
}

}  // namespace

std::optional<std::string> OndrelActions::Text(const boost::json::value& arguments, std::string_view name) {
    const boost::json::value* member = Member(arguments, name);
    if (member == nullptr || !member->is_string()) return std::nullopt;
    const boost::json::string& value = member->get_string();
    const std::string_view trimmed = text::Trim(std::string_view(value.data(), value.size()));
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
}

std::optional<std::int32_t> OndrelActions::Number(const boost::json::value& arguments, std::string_view name) {
    const boost::json::value* member = Member(arguments, name);
    if (member == nullptr) return std::nullopt;
    // The reader keeps a number written without fraction or exponent as a 64-bit integer, unsigned
    // above the signed range; every other number is a double, which is no whole number here.
    if (const std::int64_t* whole = member->if_int64()) {
        if (*whole < std::numeric_limits<std::int32_t>::min() || *whole > std::numeric_limits<std::int32_t>::max()) {
            return std::nullopt;
        }
        return static_cast<std::int32_t>(*whole);
    }
    if (const boost::json::string* written = member->if_string()) {
        return ParseWhole(std::string_view(written->data(), written->size()));
    }
    return std::nullopt;
}

}  // namespace wrenhold::desktop
