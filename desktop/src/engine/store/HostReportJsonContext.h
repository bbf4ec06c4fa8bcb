#pragma once

#include "engine/store/HostReport.h"

#include <optional>
#include <string>
#include <string_view>

namespace wrenhold::ondrel {

// The JSON of a host report and of the collector's answer to an agent: objects whose keys are the
// members' names in camel case. Reading is strict: no comments, no trailing commas, keys matched
// with their case, unknown keys and the computed figures skipped, at most 64 levels; every value
// must be of its member's JSON type (a text a string or null, a list an array or null, a number a
// finite JSON number, an integer a whole number within its width, a flag true or false, a time an
// ISO 8601 string). A text that breaks a rule fails as a whole with a core::JsonReadError naming
// the path, line and byte position. Writing is compact, keys in member order, absent texts and
// lists left out, the computed figures written after the members.
class HostReportJsonContext {
public:
    // Nothing when the text is the JSON null.
    [[nodiscard]] static std::optional<HostReport> ReadHostReport(std::string_view json);
    // Fails with std::invalid_argument when a double is not finite.
    [[nodiscard]] static std::string WriteHostReport(const HostReport& report);

    // Nothing when the text is the JSON null.
    [[nodiscard]] static std::optional<AgentAnswer> ReadAgentAnswer(std::string_view json);
    [[nodiscard]] static std::string WriteAgentAnswer(const AgentAnswer& answer);
};

}  // namespace wrenhold::ondrel
