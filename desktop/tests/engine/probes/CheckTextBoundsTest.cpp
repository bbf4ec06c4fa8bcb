#include "core/text/Text.h"
#include "engine/probes/CheckTextBounds.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace wrenhold::ondrel::test {
namespace {

using Bounds = CheckTextBounds;

const std::string Ellipsis = "\u2026";

std::vector<CheckDetail> NumberedDetails(std::size_t count) {
    std::vector<CheckDetail> details;
    for (std::size_t i = 0; i < count; ++i) details.push_back({.Name = fmt::format("D{}", i), .Value = "v"});
    return details;
}

TEST(CheckTextBounds, CutsEachTextToItsLimitWithAnEllipsis) {
    struct Case {
        const char* Title;
        std::size_t Length;  // of the probe's text
        std::size_t Limit;
        std::function<void(ProbeResult&, std::string)> Set;
        std::function<std::string(const ProbeResult&)> Get;
    };
    const auto setSummary = [](ProbeResult& r, std::string t) { r.Summary = std::move(t); };
    const auto getSummary = [](const ProbeResult& r) { return r.Summary; };
    const auto setError = [](ProbeResult& r, std::string t) { r.Error = std::move(t); };
    const auto getError = [](const ProbeResult& r) { return r.Error.value_or("(none)"); };
    const auto setName = [](ProbeResult& r, std::string t) {
        r.Details = std::vector<CheckDetail>{{.Name = std::move(t), .Value = "v"}};
    };
    const auto getName = [](const ProbeResult& r) { return r.Details->Items().front().Name.value_or("(none)"); };
    const auto setValue = [](ProbeResult& r, std::string t) {
        r.Details = std::vector<CheckDetail>{{.Name = "n", .Value = std::move(t)}};
    };
    const auto getValue = [](const ProbeResult& r) { return r.Details->Items().front().Value.value_or("(none)"); };
    const Case cases[] = {
        {"Summary", 1'000'000, Bounds::Summary, setSummary, getSummary},
        {"SummaryOneOver", Bounds::Summary + 1, Bounds::Summary, setSummary, getSummary},
        {"Error", Bounds::Error + 1, Bounds::Error, setError, getError},
        {"DetailName", Bounds::DetailName + 1, Bounds::DetailName, setName, getName},
        {"DetailValue", 1'000'000, Bounds::DetailValue, setValue, getValue},
    };
    for (const Case& c : cases) {
        ProbeResult result;
        c.Set(result, std::string(c.Length, 'x'));
        const std::string cut = c.Get(Bounds::Apply(result));
        EXPECT_EQ(cut, std::string(c.Limit - 1, 'x') + Ellipsis) << c.Title;
    }
}

TEST(CheckTextBounds, CutsEveryTextOfAResultWhenAllAreTooLong) {
    const std::string name(Bounds::DetailName + 1, 'n');
    const std::string value(Bounds::DetailValue + 1, 'v');
    const ProbeResult bounded =
        Bounds::Apply(ProbeResult{.Summary = std::string(Bounds::Summary + 1, 's'),
                                  .Error = std::string(Bounds::Error + 1, 'e'),
                                  .Details = std::vector<CheckDetail>(3, CheckDetail{.Name = name, .Value = value})});
    EXPECT_EQ(bounded.Summary, std::string(Bounds::Summary - 1, 's') + Ellipsis);
    EXPECT_EQ(bounded.Error, std::string(Bounds::Error - 1, 'e') + Ellipsis);
    ASSERT_TRUE(bounded.Details.has_value());
    ASSERT_EQ(bounded.Details->size(), 3U);
    for (const CheckDetail& detail : *bounded.Details) {
        EXPECT_EQ(detail.Name, std::string(Bounds::DetailName - 1, 'n') + Ellipsis);
        EXPECT_EQ(detail.Value, std::string(Bounds::DetailValue - 1, 'v') + Ellipsis);
    }
}

TEST(CheckTextBounds, NeverSplitsACharacterAndCountsUtf16Units) {
    // Each emoji is two units: the limit falls inside one, which goes whole.
    std::string summary;
    for (std::size_t i = 0; i < Bounds::Summary; ++i) summary += "\xF0\x9F\x98\x80";
    const ProbeResult result = Bounds::Apply(ProbeResult{.Summary = summary});
    EXPECT_LE(text::Utf16Length(result.Summary), Bounds::Summary);
    EXPECT_EQ(text::Utf16Length(result.Summary), Bounds::Summary - 1);  // 999 emoji and the ellipsis
    EXPECT_EQ(text::FirstInvalidUtf8(result.Summary), std::nullopt);
}

TEST(CheckTextBounds, CutsATextWhoseCutKeepsItsByteLength) {
    // One unit over: "é" (two bytes) and "b" give way to "…" (three bytes), so the byte length stays.
    const std::string summary = std::string(Bounds::Summary - 1, 'a') + "\u00E9b";
    const ProbeResult result = Bounds::Apply(ProbeResult{.Summary = summary});
    EXPECT_EQ(result.Summary, std::string(Bounds::Summary - 1, 'a') + Ellipsis);
}

TEST(CheckTextBounds, KeepsAResultWithinItsLimitsAsItWas) {
    const SharedList<CheckDetail> details = NumberedDetails(Bounds::Details);
    const ProbeResult result{.Up = true,
                             .Summary = std::string(Bounds::Summary, 's'),
                             .ResponseMs = 12.0,
                             .Error = std::string(Bounds::Error, 'e'),
                             .Details = details,
                             .Degraded = true};
    const ProbeResult bounded = Bounds::Apply(result);
    EXPECT_EQ(bounded, result);  // the detail list is the same list, not a copy
}

TEST(CheckTextBounds, KeepsTheFirstDetailsAndCountsTheRest) {
    std::vector<CheckDetail> details = NumberedDetails(Bounds::Details + 40);
    details.front().Value = std::string(Bounds::DetailValue + 5, 'v');
    const ProbeResult bounded = Bounds::Apply(ProbeResult{.Details = details});
    ASSERT_TRUE(bounded.Details.has_value());
    ASSERT_EQ(bounded.Details->size(), Bounds::Details);
    EXPECT_EQ(bounded.Details->Items().front().Value, std::string(Bounds::DetailValue - 1, 'v') + Ellipsis);
    EXPECT_EQ((*bounded.Details)[Bounds::Details - 2], details[Bounds::Details - 2]);
    EXPECT_EQ(bounded.Details->Items().back(), (CheckDetail{.Name = Ellipsis, .Value = "41 more details are not shown."}));
}

}  // namespace
}  // namespace wrenhold::ondrel::test
