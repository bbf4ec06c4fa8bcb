#include "app/ViewModels/ChecksMadeHere.h"

#include "core/SharedValue.h"
#include "core/text/Text.h"
#include "engine/project/RecordEquality.h"

#include <boost/pfr/core.hpp>

#include <utility>

namespace wrenhold::desktop {

namespace {

// A member of a monitor by what it holds. The record's own equality compares its lists and its
// schedule's file by identity, which two reads of the same file never share.
template <typename T>
bool SameSetting(const T& a, const T& b) {
    return ondrel::detail::SameValue(a, b);
}

template <typename Container>
bool SameSetting(const core::SharedValue<Container>& a, const core::SharedValue<Container>& b) {
    return a.Items() == b.Items();
}

// A schedule by its interval, its clock's times and its words: what the heartbeat expects.
bool SameSetting(const std::optional<ondrel::HeartbeatSchedule>& a, const std::optional<ondrel::HeartbeatSchedule>& b) {
    if (a.has_value() != b.has_value()) return false;
    if (!a) return true;
    if (a->Interval != b->Interval || a->Words != b->Words || a->Clock.has_value() != b->Clock.has_value()) {
        return false;
    }
    return !a->Clock || (a->Clock->Cron() == b->Clock->Cron() && a->Clock->Words() == b->Clock->Words());
}

}  // namespace

bool ChecksMadeHere::SameSettings(const ondrel::OndrelMonitor& a, const ondrel::OndrelMonitor& b) {
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        return (SameSetting(boost::pfr::get<I>(a), boost::pfr::get<I>(b)) && ...);
    }(std::make_index_sequence<boost::pfr::tuple_size_v<ondrel::OndrelMonitor>>{});
}

std::string ChecksMadeHere::KeyOf(std::string_view projectPath, std::string_view monitorName) {
    std::string key(projectPath);
    key += '\n';
    key += monitorName;
    return text::FoldCase(key);
}

void ChecksMadeHere::Keep(std::string_view projectPath, const ondrel::OndrelCheck& check) {
    const auto [kept, added] = checks_.try_emplace(KeyOf(projectPath, check.Monitor.Name), check);
    if (!added && kept->second.CheckedUtc <= check.CheckedUtc) kept->second = check;
}

const ondrel::OndrelCheck* ChecksMadeHere::Find(std::string_view projectPath,
                                                const ondrel::OndrelMonitor& monitor) const {
    const auto kept = checks_.find(KeyOf(projectPath, monitor.Name));
    if (kept == checks_.end() || !SameSettings(kept->second.Monitor, monitor)) return nullptr;
    return &kept->second;
}

}  // namespace wrenhold::desktop
