// The SNMP probe's words for numbers, rates and long texts, and its judgement of a restart.
#include "engine/probes/snmp/DecimalText.h"
#include "engine/probes/snmp/SnmpProbe.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <string>

namespace wrenhold::ondrel {
namespace {

using namespace std::chrono_literals;

TEST(DecimalTextTest, NumbersShowAtMostTheirPlacesRoundedAsAPersonRounds) {
    struct Case {
        double Value;
        int Places;
        const char* Text;
    };
    const Case cases[] = {
        {85, 2, "85"},
        {85.257, 2, "85.26"},
        {85.255, 2, "85.26"},  // 85.2549999... in binary, 85.255 to fifteen digits
        {0.125, 2, "0.13"},
        {80.5, 2, "80.5"},
        {-3, 2, "-3"},
        {-0.001, 2, "0"},
        {0.005, 2, "0.01"},
        {0.004, 2, "0"},
        {0, 2, "0"},
        {999.999, 2, "1000"},
        {1e20, 2, "100000000000000000000"},
        {12.34, 0, "12"},
        {12.5, 0, "13"},
        {1.05, 1, "1.1"},
        {std::numeric_limits<double>::infinity(), 2, "Infinity"},
        {-std::numeric_limits<double>::infinity(), 2, "-Infinity"},
        {std::numeric_limits<double>::quiet_NaN(), 2, "NaN"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecimalText(c.Value, c.Places), c.Text) << c.Value << " to " << c.Places;
    }
}

TEST(SnmpProbeWordsTest, RatesAreWordedInTheLargestUnitTheyReach) {
    struct Case {
        double Bits;
        const char* Words;
    };
    const Case cases[] = {
        {0, "0 bit/s"},
        {999.4, "999 bit/s"},
        {1'000, "1 kbit/s"},
        {12'345, "12.3 kbit/s"},
        {1'000'000, "1 Mbit/s"},
        {2'560'000, "2.6 Mbit/s"},
        {999'999'999, "1000 Mbit/s"},
        {1'000'000'000, "1 Gbit/s"},
        {1'234'567'890, "1.23 Gbit/s"},
        {40'000'000'000, "40 Gbit/s"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SnmpProbe::Rate(c.Bits), c.Words) << c.Bits;
    }
}

TEST(SnmpProbeWordsTest, LongTextsAreCutTo200CharactersWithoutSplittingOne) {
    const std::string ascii(250, 'a');
    EXPECT_EQ(SnmpProbe::Cut(ascii), std::string(200, 'a'));
    EXPECT_EQ(SnmpProbe::Cut("short"), "short");
    // An emoji counts two characters; the one that would straddle the cut is left out whole.
    const std::string straddling = std::string(199, 'a') + "\xF0\x9F\x98\x80" + "b";
    EXPECT_EQ(SnmpProbe::Cut(straddling), std::string(199, 'a'));
    // "é" is one character of two bytes.
    std::string accented;
    for (int i = 0; i < 201; ++i) accented += "\xC3\xA9";
    EXPECT_EQ(SnmpProbe::Cut(accented), accented.substr(0, 400));
}

TEST(SnmpProbeWordsTest, ARunningTimeThatWentDownIsARestartUnlessTheCounterWrappedMeanwhile) {
    const auto at = std::chrono::sys_days{std::chrono::year{2026} / 12 / 17} + 10h;
    constexpr std::uint64_t Top = 4'294'967'296;  // where 32-bit TimeTicks start again at 0
    struct Case {
        const char* Name;
        std::uint64_t Before;
        std::chrono::seconds Elapsed;
        std::uint64_t Now;
        bool Restarted;
    };
    const Case cases[] = {
        {"counting on", 360'000, 60s, 366'000, false},
        {"the same", 360'000, 60s, 360'000, false},
        {"went down", 360'000, 60s, 1'000, true},
        {"wrapped within the minute", Top - 3'000, 60s, 3'000, false},
        {"wrapped, a little late by the device's clock", Top - 3'000, 60s, 8'000, false},
        {"wrapped a day ago, checked now", Top - 100, 24h, 8'640'000 - 100, false},
        {"wrapped, but far from where the elapsed time puts it", Top - 100, 24h, 10'000, true},
        {"close to the top, but too little time passed to reach it", Top - 100'000, 60s, 500, true},
        {"no time passed", Top - 3'000, 0s, 3'000, true},
        {"a running time beyond 32 bits that went down", Top + 5'000, 60s, 1'000, true},
    };
    for (const auto& c : cases) {
        const SnmpProbe::Reading last{.AtUtc = at, .OndrelTime = c.Before, .Counters = {}};
        EXPECT_EQ(SnmpProbe::Restarted(last, c.Now, at + c.Elapsed), c.Restarted) << c.Name;
    }
}

}  // namespace
}  // namespace wrenhold::ondrel
