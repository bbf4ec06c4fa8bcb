#pragma once

#include "common/Settings/DesktopSettings.h"

#include <optional>
#include <string>
#include <string_view>

namespace wrenhold::desktop {

// The contract between desktop.json's text and DesktopSettings.
//
// Reading is strict: plain JSON (no comments, no trailing commas), member names in exactly their
// camel case, unknown members skipped, a missing member left at its default. "tenantId" and
// "rulesFile" take a string or null; "useAzureCli" and "diagnostics" true or false; "theme" one of
// the names in any case, or a whole number taken as the value unchecked.
class DesktopJsonContext {
public:
    // The settings of the text; none when the document is the JSON null literal. Anything else
    // that is not an object of the members above fails with core::JsonReadError.
    [[nodiscard]] static std::optional<DesktopSettings> Read(std::string_view text);

    // All five members in their order, two spaces of indentation, CR LF line ends, absent texts
    // as null, the theme by its name; nothing after the closing brace.
    [[nodiscard]] static std::string Write(const DesktopSettings& settings);
};

}  // namespace wrenhold::desktop
