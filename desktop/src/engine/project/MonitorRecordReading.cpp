#include "engine/project/MonitorRecordReading.h"

#include <algorithm>

#include "core/text/IgnoreCaseSet.h"
#include "core/text/Text.h"
#include "monitor/MonitorProjectException.h"

namespace wrenhold::ondrel::reading {

bool MonitorRecord::IsAny(std::initializer_list<OndrelKind> kinds) const noexcept {
    return std::find(kinds.begin(), kinds.end(), Kind) != kinds.end();
}

void MonitorRecord::Fail(const std::string& problem) const {
    throw monitor::MonitorProjectException(Path, problem, 0, 0);
}

void MonitorRecord::FailNamed(std::string_view text) const { Fail(Name + std::string(text)); }

std::vector<std::string> Names(const std::optional<core::TextList>& list, std::string_view key,
                               const MonitorRecord& record) {
    std::vector<std::string> names;
    if (!list) return names;
    text::IgnoreCaseSet seen;
    for (const auto& item : *list) {
        const std::string_view name = text::Trim(item ? std::string_view(*item) : std::string_view());
        if (name.empty()) record.Fail(std::string(key) + " for " + record.Name + " has an empty name.");
        if (seen.Add(name)) names.emplace_back(name);
    }
    return names;
}

}  // namespace wrenhold::ondrel::reading
