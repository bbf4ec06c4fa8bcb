#include "core/text/Regex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace wrenhold::text {
namespace {

using namespace std::string_view_literals;

TEST(RegexTest, NamedGroupsGiveTheirTextOrNothingWhenUnused) {
    const Regex regex(R"(^(?:(?<count>\d{1,5})\s*)?(?<unit>minute|hour)s?$)");

    const auto both = regex.Search("15 minutes");
    ASSERT_TRUE(both);
    EXPECT_EQ(both->Group("count"), "15"sv);
    EXPECT_EQ(both->Group("unit"), "minute"sv);
    EXPECT_EQ(both->Value(), "15 minutes");

    const auto unitOnly = regex.Search("hour");
    ASSERT_TRUE(unitOnly);
    EXPECT_EQ(unitOnly->Group("count"), std::nullopt);
    EXPECT_EQ(unitOnly->Group("unit"), "hour"sv);
}

TEST(RegexTest, AnUnknownGroupNameIsAProgrammingError) {
    const auto match = Regex("(?<a>x)").Search("x");
    ASSERT_TRUE(match);
    EXPECT_THROW((void)match->Group("b"), std::invalid_argument);
}

TEST(RegexTest, AnInvalidPatternNamesItsFault) {
    try {
        Regex("(?<a>x");
        FAIL() << "the pattern was accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("is not valid at offset 6"), std::string::npos) << e.what();
    }
}

TEST(RegexTest, SearchFindsTheFirstMatchFromTheStart) {
    const Regex regex("a+");
    const std::string text = "baaxaaa";
    const auto first = regex.Search(text);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Position(), 1U);
    EXPECT_EQ(first->Length(), 2U);

    const auto later = regex.Search(text, 3);
    ASSERT_TRUE(later);
    EXPECT_EQ(later->Position(), 4U);
    EXPECT_EQ(later->Value(), "aaa");

    EXPECT_FALSE(regex.Search(text, text.size()));
    EXPECT_FALSE(regex.Search(text, text.size() + 1));
}

struct WholeCase {
    const char* pattern;
    const char* text;
    bool whole;
    bool anywhere;
};

void PrintTo(const WholeCase& c, std::ostream* out) {
    *out << testing::PrintToString(std::string(c.pattern)) << " on " << testing::PrintToString(std::string(c.text));
}

class RegexWholeTest : public testing::TestWithParam<WholeCase> {};

TEST_P(RegexWholeTest, WholeMatchCoversEveryByte) {
    const auto& c = GetParam();
    const Regex regex(c.pattern);
    EXPECT_EQ(regex.IsWholeMatch(c.text), c.whole) << c.pattern << " on " << c.text;
    EXPECT_EQ(regex.IsMatch(c.text), c.anywhere) << c.pattern << " on " << c.text;
}

INSTANTIATE_TEST_SUITE_P(Cases, RegexWholeTest,
                         testing::Values(WholeCase{"abc", "abc", true, true},
                                         WholeCase{"abc", "xabc", false, true},
                                         WholeCase{"abc", "abcx", false, true},
                                         // "$" also matches before a final line feed; a whole
                                         // match still has to take that line feed in.
                                         WholeCase{"^abc$", "abc\n", false, true},
                                         WholeCase{"a|ab", "ab", true, true},
                                         WholeCase{"x*", "", true, true},
                                         WholeCase{"x+", "", false, false}));

TEST(RegexTest, IgnoreCaseFoldsUnicodeLetters) {
    const Regex exact("\u00E9t\u00E9");
    const Regex caseless("\u00E9t\u00E9", RegexOptions::IgnoreCase);
    EXPECT_FALSE(exact.IsWholeMatch("\u00C9T\u00C9"));
    EXPECT_TRUE(caseless.IsWholeMatch("\u00C9T\u00C9"));
    EXPECT_TRUE(caseless.IsWholeMatch("\u00E9t\u00E9"));
    EXPECT_FALSE(caseless.IsWholeMatch("ete"));
}

TEST(RegexTest, DotTakesOneCharacterNotOneByte) {
    const Regex regex("^.{3}$");
    EXPECT_TRUE(regex.IsMatch("\u00E9\u20AC\U0001F600"));
    EXPECT_FALSE(regex.IsMatch("\u00E9\u20AC"));
}

TEST(RegexTest, UnicodeClassesAreAnOption) {
    const std::string nbsp = "a\u00A0b";
    EXPECT_FALSE(Regex(R"(a\sb)").IsWholeMatch(nbsp));
    EXPECT_TRUE(Regex(R"(a\sb)", RegexOptions::UnicodeClasses).IsWholeMatch(nbsp));

    EXPECT_FALSE(Regex(R"(^\w+$)").IsMatch("gr\u00FC\u00DF"));
    EXPECT_TRUE(Regex(R"(^\w+$)", RegexOptions::UnicodeClasses).IsMatch("gr\u00FC\u00DF"));

    // \b sees the accented letter as part of the word, so "Bearer" inside it is not a word.
    const Regex word(R"(\bBearer\b)", RegexOptions::UnicodeClasses | RegexOptions::IgnoreCase);
    EXPECT_FALSE(word.IsMatch("\u00E9bearer"));
    EXPECT_TRUE(word.IsMatch("x bearer y"));
}

TEST(RegexTest, MalformedUtf8IsMatchedAroundNotRefused) {
    const std::string text = "ok \xFF\xFE token=abc";
    const auto match = Regex("token=(?<value>[a-z]+)").Search(text);
    ASSERT_TRUE(match);
    EXPECT_EQ(match->Group("value"), "abc"sv);
    EXPECT_FALSE(Regex("^.+$").IsMatch(text));
}

// What every match gives: where it is, its text and what its group "a" took ("-" for nothing).
using Found = std::vector<std::pair<std::size_t, std::vector<std::string>>>;

std::vector<std::string> Groups(const RegexMatch& match) {
    const auto group = match.Group("a");
    return {std::string(match.Value()), group ? std::string(*group) : "-"};
}

Found EveryMatch(const Regex& regex, std::string_view text) {
    Found found;
    regex.ForEachMatch(text, [&](const RegexMatch& match) { found.emplace_back(match.Position(), Groups(match)); });
    return found;
}

// The same by repeated Search, resuming at each match's end (one byte further after an empty one,
// which in these texts is a whole character or a malformed byte).
Found EverySearch(const Regex& regex, std::string_view text) {
    Found found;
    std::size_t from = 0;
    while (const auto match = regex.Search(text, from)) {
        found.emplace_back(match->Position(), Groups(*match));
        from = match->Position() + match->Length();
        if (match->Length() == 0) {
            if (from == text.size()) break;
            ++from;
            while (from < text.size() && (static_cast<unsigned char>(text[from]) & 0xC0U) == 0x80U) ++from;
        }
    }
    return found;
}

// A text of `length` bytes or a little more, made of pieces picked by a fixed pseudo-random sequence:
// long quoted stretches and runs cross the windows ForEachMatch searches in.
std::string MixedText(std::size_t length, bool malformed) {
    const std::vector<std::string> pieces = {"a", "ab", "b", " ", "x", "\u00E9", "Bearer ", "BEARER t ", "\"",
                                             std::string(700, 'q'), "word", "1", "c", "\U0001F600", "-"};
    const std::vector<std::string> malformedPieces = {"\xFF", "\xE2\x82", "\x82"};
    std::uint32_t state = 12345;
    std::string text;
    while (text.size() < length) {
        state = state * 1103515245U + 12345U;
        const std::size_t pick = (state >> 16U) % (pieces.size() + (malformed ? malformedPieces.size() : 0));
        text += pick < pieces.size() ? pieces[pick] : malformedPieces[pick - pieces.size()];
    }
    return text;
}

class ForEachMatchTest : public testing::TestWithParam<const char*> {};

TEST_P(ForEachMatchTest, FindsWhatRepeatedSearchesFind) {
    const Regex regex(GetParam(), RegexOptions::IgnoreCase | RegexOptions::UnicodeClasses);
    // Empty matches beside malformed bytes fall where each way of searching puts them.
    const bool matchesEmpty = regex.IsWholeMatch("");
    for (const bool malformed : {false, true}) {
        if (malformed && matchesEmpty) continue;
        for (const std::size_t length : {0U, 7U, 300U, 30000U}) {
            const std::string text = MixedText(length, malformed);
            EXPECT_EQ(EveryMatch(regex, text), EverySearch(regex, text)) << "length " << length << ", malformed " << malformed;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Patterns, ForEachMatchTest,
                         testing::Values("(?<a>a+)b?", "(?<a>x)*", "(?<![a-z])(?<a>word)(?!q)", R"(\b(?<a>ab)\b)",
                                         R"(bearer\s+(?<a>\S+))", R"re("(?<a>[^"]*+)")re", "(?<a>q{600,}+)",
                                         R"((?<a>\x{E9}+)|\p{So})", R"((?<=1)c|-(*SKIP)(?<a>q{3})x)", "c$|^(?<a>a)"));

TEST(RegexTest, ForEachMatchGivesOffsetsInTheWholeTextAcrossMalformedBytes) {
    const std::string text = "ab \xFF ab\xE2\x82" "ab";
    std::vector<std::size_t> positions;
    Regex("(?<![a-z])ab").ForEachMatch(text, [&](const RegexMatch& match) {
        EXPECT_EQ(match.Value(), "ab");
        positions.push_back(match.Position());
    });
    EXPECT_EQ(positions, (std::vector<std::size_t>{0, 5, 9}));
}

// Each Search first looks ahead through the rest of the text (for a letter's other case that never
// comes, here), so finding matches one Search at a time takes time in the square of the length.
TEST(RegexTest, ForEachMatchTakesTimeInProportionToTheText) {
    std::string text;
    while (text.size() < (2U << 20U)) text += "BEARER t ";
    const Regex regex(R"(bearer\s+\S+)", RegexOptions::IgnoreCase);
    std::size_t count = 0;
    const auto start = std::chrono::steady_clock::now();
    regex.ForEachMatch(text, [&](const RegexMatch&) { ++count; });
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));  // some 20 ms here
    EXPECT_EQ(count, text.size() / 9);
}

TEST(RegexTest, ForEachMatchTakesMatchesTheMachineCodeStackCannotHold) {
    const std::string text = std::string(100000, 'a') + "c";
    std::vector<std::size_t> lengths;
    Regex("(?:a|b)*c").ForEachMatch(text, [&](const RegexMatch& match) { lengths.push_back(match.Length()); });
    EXPECT_EQ(lengths, std::vector<std::size_t>{text.size()});
}

TEST(RegexTest, ForEachMatchReportsAPatternThatGivesUp) {
    const Regex runaway("(*LIMIT_MATCH=1000)(?:a+)+$");
    EXPECT_THROW(runaway.ForEachMatch(std::string(40, 'a') + "b", [](const RegexMatch&) {}), std::runtime_error);
}

TEST(RegexTest, CopiesAndMatchesOutliveTheRegexTheyCameFrom) {
    const std::string text = "id 42";
    std::optional<Regex> copy;
    std::optional<RegexMatch> match;
    {
        const Regex original(R"((?<id>[0-9]+))");
        copy = original;
        match = original.Search(text);
    }
    ASSERT_TRUE(match);
    EXPECT_EQ(match->Group("id"), "42"sv);
    EXPECT_TRUE(copy->IsMatch("7"));
    EXPECT_FALSE(copy->IsMatch("x"));
}

TEST(RegexTest, ManyThreadsMatchOnePattern) {
    const Regex regex(R"(^(?<user>[a-z]+)@(?<host>[a-z.]+)$)");
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&regex, &wrong, t] {
            const std::string user(static_cast<std::size_t>(t + 1), 'a');
            const std::string text = user + "@example.org";
            for (int i = 0; i < 2000; ++i) {
                const auto match = regex.Search(text);
                if (!match || match->Group("user") != std::optional<std::string_view>(user) ||
                    match->Group("host") != std::optional<std::string_view>("example.org")) {
                    ++wrong;
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

// The first ForEachMatch prepares the pattern for it; threads that get there at once share that.
TEST(RegexTest, ManyThreadsFindEveryMatchOfANewPatternAtOnce) {
    const Regex regex(R"((?<a>[a-z]+)=[0-9]+)");
    const std::string text = "a=1, bb=22; ccc=333";
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                if (EveryMatch(regex, text) != EverySearch(regex, text)) ++wrong;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(EveryMatch(regex, text).size(), 3U);
}

}  // namespace
}  // namespace wrenhold::text
