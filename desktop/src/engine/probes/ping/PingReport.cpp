#include "engine/probes/ping/PingReport.h"

#include "engine/probes/ping/PingProbe.h"
#include "engine/project/OndrelCheck.h"
#include "monitor/HealthRules.h"

#include <fmt/format.h>

#include <algorithm>
#include <numeric>
#include <string>

namespace wrenhold::ondrel {

namespace {

std::string Answered(std::size_t answered, std::int32_t count) { return fmt::format("{} of {}", answered, count); }

ProbeResult Answers(std::int32_t count, const std::vector<std::int64_t>& times) {
    const auto [lowest, highest] = std::ranges::minmax(times);
    const double average =
        static_cast<double>(std::accumulate(times.begin(), times.end(), std::int64_t{0})) / static_cast<double>(times.size());
    const std::string averageWords = OndrelCheck::Milliseconds(average);
    return ProbeResult{
        .Up = true,
        .Summary = Answered(times.size(), count) + " answered, " + averageWords + " on average.",
        .ResponseMs = average,
        .Details = SharedList<CheckDetail>{
            {"Answered", Answered(times.size(), count)},
            {"Round trip", OndrelCheck::Milliseconds(static_cast<double>(lowest)) + " to " +
                               OndrelCheck::Milliseconds(static_cast<double>(highest)) + ", " + averageWords +
                               " on average"}},
        .Degraded = times.size() < static_cast<std::size_t>(count),
    };
}

ProbeResult NoAnswer(std::int32_t count, IcmpStatus last) {
    const std::string words = PingProbe::Words(last);
    return ProbeResult{
        .Up = false,
        .Summary = "Did not answer " + monitor::HealthRules::Plural(count, "ping") + ". " + words,
        .Error = words,
        .Details = SharedList<CheckDetail>{{"Answered", Answered(0, count)}},
    };
}

}  // namespace

ProbeResult PingReport(std::int32_t count, const std::vector<std::int64_t>& times, IcmpStatus last) {
    return times.empty() ? NoAnswer(count, last) : Answers(count, times);
}

}  // namespace wrenhold::ondrel
