#include "engine/project/OndrelJsonContext.h"

#include "core/json/JsonText.h"
#include "core/text/Text.h"

#include <boost/json.hpp>
#include <fmt/format.h>

namespace wrenhold::ondrel {
namespace {

constexpr core::JsonReadOptions Strict{.AllowComments = false, .AllowTrailingCommas = false, .MaxDepth = 64};

// The text of a detail's member; JSON null reads as none.
std::optional<std::string> NullableTextAt(std::string_view json, const boost::json::value& value,
                                          const core::JsonPath& path) {
    if (value.is_null()) return std::nullopt;
    if (!value.is_string()) core::ThrowJsonValueError(json, path, "The value must be a JSON string.");
    return std::string(value.get_string());
}

// The text of a string-list element; JSON null reads as empty text.
std::string TextAt(std::string_view json, const boost::json::value& value, const core::JsonPath& path) {
    return NullableTextAt(json, value, path).value_or(std::string());
}

const boost::json::array& ArrayAt(std::string_view json, const boost::json::value& root, std::string_view reason) {
    if (!root.is_array()) core::ThrowJsonValueError(json, {}, std::string(reason));
    return root.get_array();
}

CheckDetail DetailAt(std::string_view json, const boost::json::value& element, std::size_t index) {
    if (!element.is_object()) core::ThrowJsonValueError(json, {index}, "The value must be a JSON object.");
    CheckDetail detail;
    // Of a name written twice the parser keeps the later value.
    for (const auto& member : element.get_object()) {
        const std::string_view key = member.key();
        if (key == "name") detail.Name = NullableTextAt(json, member.value(), {index, std::string(key)});
        else if (key == "value") detail.Value = NullableTextAt(json, member.value(), {index, std::string(key)});
    }
    return detail;
}

boost::json::value NullableJson(const std::optional<std::string>& text) {
    if (!text) return nullptr;
    return boost::json::string(*text);
}

// Escapes every character outside ASCII and the characters that matter inside HTML, so the text
// can be pasted anywhere. Compact output holds such characters only inside strings, where an
// escape means the same character.
std::string EscapeConservatively(std::string_view compact) {
    std::string out;
    out.reserve(compact.size());
    for (std::size_t offset = 0; offset < compact.size();) {
        const char32_t c = text::NextCodePoint(compact, offset);
        if (c >= 0x10000) {
            const char32_t bits = c - 0x10000;
            out += fmt::format("\\u{:04X}\\u{:04X}", 0xD800 + (bits >> 10), 0xDC00 + (bits & 0x3FF));
        } else if (c > 0x7F || c == '<' || c == '>' || c == '&' || c == '\'') {
            out += fmt::format("\\u{:04X}", static_cast<std::uint32_t>(c));
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

}  // namespace

std::optional<std::vector<CheckDetail>> OndrelJsonContext::ReadCheckDetails(std::string_view json) {
    const boost::json::value root = core::ParseJson(json, Strict);
    if (root.is_null()) return std::nullopt;
    const auto& array = ArrayAt(json, root, "The value must be a JSON array of objects.");
    std::vector<CheckDetail> details;
    details.reserve(array.size());
    for (std::size_t i = 0; i < array.size(); ++i) details.push_back(DetailAt(json, array[i], i));
    return details;
}

std::string OndrelJsonContext::WriteCheckDetails(std::span<const CheckDetail> details) {
    boost::json::array array;
    array.reserve(details.size());
    for (const CheckDetail& detail : details) {
        // Insertion order is the written order: "name" before "value".
        boost::json::object object;
        object["name"] = NullableJson(detail.Name);
        object["value"] = NullableJson(detail.Value);
        array.emplace_back(std::move(object));
    }
    return EscapeConservatively(core::WriteCompactJson(array));
}

std::optional<std::vector<std::string>> OndrelJsonContext::ReadStringList(std::string_view json) {
    const boost::json::value root = core::ParseJson(json, Strict);
    if (root.is_null()) return std::nullopt;
    const auto& array = ArrayAt(json, root, "The value must be a JSON array of strings.");
    std::vector<std::string> items;
    items.reserve(array.size());
    for (std::size_t i = 0; i < array.size(); ++i) items.push_back(TextAt(json, array[i], {i}));
    return items;
}

std::string OndrelJsonContext::WriteStringList(std::span<const std::string> items) {
    boost::json::array array;
    array.reserve(items.size());
    for (const std::string& item : items) array.emplace_back(item);
    return EscapeConservatively(core::WriteCompactJson(array));
}

}  // namespace wrenhold::ondrel
