#include "common/Settings/DesktopJsonContext.h"

#include "common/Settings/StoreText.h"
#include "core/json/JsonText.h"
#include "core/text/Text.h"

#include <array>
#include <limits>
#include <utility>

namespace wrenhold::desktop {
namespace {

constexpr std::array<std::pair<std::string_view, ThemeChoice>, 3> ThemeNames{{
    {"System", ThemeChoice::System},
    {"Light", ThemeChoice::Light},
    {"Dark", ThemeChoice::Dark},
}};

std::optional<std::string> OptionalText(std::string_view json, const boost::json::value& value, std::string_view key) {
    if (value.is_null()) return std::nullopt;
    if (!value.is_string()) {
        core::ThrowJsonValueError(json, {std::string(key)}, "The value must be a JSON string or null.");
    }
    return std::string(value.get_string());
}

bool Flag(std::string_view json, const boost::json::value& value, std::string_view key) {
    if (!value.is_bool()) core::ThrowJsonValueError(json, {std::string(key)}, "The value must be true or false.");
    return value.get_bool();
}

ThemeChoice Theme(std::string_view json, const boost::json::value& value) {
    if (value.is_string()) {
        for (const auto& [name, choice] : ThemeNames) {
            if (text::EqualsIgnoreCase(value.get_string(), name)) return choice;
        }
    } else if (value.is_int64()) {
        const std::int64_t number = value.get_int64();
        if (number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max()) {
            return static_cast<ThemeChoice>(number);
        }
    } else if (value.is_uint64() && value.get_uint64() <= std::numeric_limits<int>::max()) {
        return static_cast<ThemeChoice>(value.get_uint64());
    }
    core::ThrowJsonValueError(json, {std::string("theme")},
                              "The theme must be System, Light or Dark, or a whole number.");
}

void AppendMember(std::string& out, std::string_view key, std::string_view value, bool last) {
    out += "  ";
    AppendJsonString(out, key);
    out += ": ";
    out += value;
    out += last ? "\r\n" : ",\r\n";
}

std::string JsonText(const std::optional<std::string>& text) {
    if (!text) return "null";
    std::string out;
    AppendJsonString(out, *text);
    return out;
}

std::string ThemeText(ThemeChoice theme) {
    for (const auto& [name, choice] : ThemeNames) {
        if (choice == theme) return std::string("\"").append(name).append("\"");
    }
    // A value without a name is written as its number, which reads back the same.
    return std::to_string(static_cast<int>(theme));
}

}  // namespace

std::optional<DesktopSettings> DesktopJsonContext::Read(std::string_view text) {
    const boost::json::value root = core::ParseJson(text, {});
    if (root.is_null()) return std::nullopt;
    if (!root.is_object()) core::ThrowJsonValueError(text, {}, "The settings must be a JSON object.");
    DesktopSettings settings;
    for (const auto& member : root.get_object()) {
        const std::string_view key = member.key();
        if (key == "tenantId") settings.TenantId = OptionalText(text, member.value(), key);
        else if (key == "rulesFile") settings.RulesFile = OptionalText(text, member.value(), key);
        else if (key == "useAzureCli") settings.UseAzureCli = Flag(text, member.value(), key);
        else if (key == "theme") settings.Theme = Theme(text, member.value());
        else if (key == "diagnostics") settings.Diagnostics = Flag(text, member.value(), key);
    }
    return settings;
}

std::string DesktopJsonContext::Write(const DesktopSettings& settings) {
    std::string out = "{\r\n";
    AppendMember(out, "tenantId", JsonText(settings.TenantId), false);
    AppendMember(out, "rulesFile", JsonText(settings.RulesFile), false);
    AppendMember(out, "useAzureCli", settings.UseAzureCli ? "true" : "false", false);
    AppendMember(out, "theme", ThemeText(settings.Theme), false);
    AppendMember(out, "diagnostics", settings.Diagnostics ? "true" : "false", true);
    out += "}";
    return out;
}

}  // namespace wrenhold::desktop
