#include "core/json/JsonText.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <fmt/format.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <string>

// Numbers as the JSON reader reads them: every number with a fraction or an exponent is the double
// nearest to it (ties to even), whole numbers stay exact integers, and whatever the writers print
// reads back as the same double.
namespace wrenhold::core {
namespace {

// The bits, so that -0 differs from 0 and a failure shows the last bit that is off.
std::uint64_t Bits(double number) { return std::bit_cast<std::uint64_t>(number); }

struct NumberCase {
    const char* Name;
    std::string Text;
    double Expected;  // written as a C++ literal, which the compiler rounds correctly
};

void PrintTo(const NumberCase& c, std::ostream* out) { *out << c.Text; }

class JsonNumberTest : public testing::TestWithParam<NumberCase> {};

TEST_P(JsonNumberTest, ReadsTheNearestDouble) {
    const NumberCase& c = GetParam();
    const boost::json::value value = ParseJson(c.Text, {});
    ASSERT_TRUE(value.is_double()) << value.kind();
    EXPECT_EQ(Bits(value.get_double()), Bits(c.Expected)) << fmt::format("{} read as {}", c.Text, value.get_double());
}

constexpr double Infinity = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    HardCases, JsonNumberTest,
    testing::Values(
        NumberCase{"OneStepAboveAHundredth", "99.99000000000001", 99.99000000000001},
        NumberCase{"Tenth", "0.1", 0.1},
        NumberCase{"SumOfTenthAndFifth", "0.30000000000000004", 0.30000000000000004},
        NumberCase{"TenToTheTwentyThird", "1e23", 1e23},
        NumberCase{"CapitalExponentWithSign", "1E+2", 100.0},
        NumberCase{"SmallExponent", "7.038531e-26", 7.038531e-26},
        NumberCase{"TieRoundsToEvenBelow", "9007199254740993.0", 9007199254740992.0},
        NumberCase{"TieRoundsToEvenAbove", "9007199254740995.0", 9007199254740996.0},
        NumberCase{"ExactTieOfManyDigits", "1.00000000000000011102230246251565404236316680908203125", 1.0},
        NumberCase{"JustAboveTheTie", "1.00000000000000011102230246251565404236316680908203126", 1.0000000000000002},
        NumberCase{"WholeBeyondSixtyFourBits", "123456789012345678901234567890", 123456789012345678901234567890.0},
        NumberCase{"LargestSubnormalNeighbour", "2.2250738585072011e-308", 2.2250738585072011e-308},
        NumberCase{"SmallestNormal", "2.2250738585072014e-308", 2.2250738585072014e-308},
        NumberCase{"SmallestSubnormal", "4.9406564584124654e-324", 4.9406564584124654e-324},
        NumberCase{"AboveHalfTheSmallestSubnormal", "2.4703282292062328e-324", 4.9406564584124654e-324},
        NumberCase{"BelowHalfTheSmallestSubnormal", "2.4703282292062327e-324", 0.0},
        NumberCase{"NegativeUnderflow", "-1e-400", -0.0},
        NumberCase{"NegativeZero", "-0.0", -0.0},
        NumberCase{"Largest", "1.7976931348623157e308", 1.7976931348623157e308},
        NumberCase{"BeyondTheLargest", "1.7976931348623159e308", Infinity},
        NumberCase{"NegativeOverflow", "-1e400", -Infinity},
        NumberCase{"NegativeBeyondSixteenDigits", "-8.98846567431158e307", -8.98846567431158e307}),
    [](const auto& testCase) { return std::string(testCase.param.Name); });

TEST(JsonNumberTest, WholeNumbersStayExactIntegers) {
    const boost::json::value value =
        ParseJson("[9007199254740993, -9223372036854775808, 18446744073709551615, -0]", {});
    const boost::json::array& numbers = value.as_array();
    EXPECT_EQ(numbers[0].as_int64(), 9007199254740993);
    EXPECT_EQ(numbers[1].as_int64(), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(numbers[2].as_uint64(), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(numbers[3].as_int64(), 0);
}

// The reader takes a long text in pieces; numbers that a piece's end cuts in two are read whole.
TEST(JsonNumberTest, ReadsNumbersCutByTheEndOfAPiece) {
    constexpr int Count = 80000;  // about 1.5 MB, more than one piece
    std::string text = "[";
    for (int i = 0; i < Count; ++i) text += i == 0 ? "99.99000000000001" : ", 99.99000000000001";
    text += "]";
    const boost::json::value value = ParseJson(text, {});
    const boost::json::array& numbers = value.as_array();
    ASSERT_EQ(numbers.size(), static_cast<std::size_t>(Count));
    int off = 0;
    for (const boost::json::value& number : numbers) {
        if (Bits(number.as_double()) != Bits(99.99000000000001)) ++off;
    }
    EXPECT_EQ(off, 0);
}

// Every kind of number cut in two by the end of a piece, at each of its places, is read whole, and
// the number after it is read as itself, not as the rest of the cut one.
TEST(JsonNumberTest, ReadsEachKindOfNumberCutAnywhereByTheEndOfAPiece) {
    constexpr std::size_t Piece = std::size_t{1} << 20;  // the reader's piece
    for (const std::string number : {"1234", "-1234", "18446744073709551615", "-9223372036854775808", "12.5",
                                     "-0.75", "1e23", "-25E-3", "4.5e+2"}) {
        const boost::json::value expected = ParseJson("[" + number + ", 0.5]", {});
        for (std::size_t cut = 1; cut < number.size(); ++cut) {
            // ["xx…x", number, 0.5] with the number starting `cut` bytes before the piece's end.
            const std::string text = "[\"" + std::string(Piece - cut - 5, 'x') + "\", " + number + ", 0.5]";
            const boost::json::value value = ParseJson(text, {});
            const boost::json::array& read = value.as_array();
            ASSERT_EQ(read.size(), 3U) << number;
            EXPECT_EQ(boost::json::serialize(boost::json::array{read[1], read[2]}), boost::json::serialize(expected))
                << number << " cut after " << cut << " bytes";
            EXPECT_EQ(read[1].kind(), expected.as_array()[0].kind()) << number << " cut after " << cut << " bytes";
        }
    }
}

// Random doubles in the writers' shortest form: between 0 and 100, where host reports' figures
// are, and from all over the range of finite doubles.
std::vector<double> RandomDoubles() {
    std::mt19937_64 random(20261217);
    std::uniform_real_distribution<double> percent(0.0, 100.0);
    std::vector<double> numbers;
    for (int i = 0; i < 4000; ++i) numbers.push_back(percent(random));
    while (numbers.size() < 8000) {
        const double any = std::bit_cast<double>(random());
        // A whole value written without a fraction or an exponent reads back as an integer, by design.
        if (std::isfinite(any) && fmt::format("{}", any).find_first_of(".e") != std::string::npos) {
            numbers.push_back(any);
        }
    }
    return numbers;
}

TEST(JsonNumberTest, ShortestFormsReadBackAsTheSameDoubleAndWriteBackByteForByte) {
    boost::json::array written;
    for (const double number : RandomDoubles()) written.emplace_back(number);
    const std::string text = WriteCompactJson(written);

    const boost::json::value read = ParseJson(text, {});
    const boost::json::array& numbers = read.as_array();
    ASSERT_EQ(numbers.size(), written.size());
    int off = 0;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const bool same = numbers[i].is_double() && Bits(numbers[i].get_double()) == Bits(written[i].get_double());
        if (!same && off++ < 5) {
            ADD_FAILURE() << fmt::format("{} was read as {}", written[i].get_double(), boost::json::serialize(numbers[i]));
        }
    }
    EXPECT_EQ(off, 0) << "of " << numbers.size();
    EXPECT_EQ(WriteCompactJson(read), text);
}

}  // namespace
}  // namespace wrenhold::core
