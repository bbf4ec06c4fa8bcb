#pragma once

#include <fmt/format.h>

#include <algorithm>
#include <cstddef>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// What the frame-gap benchmarks share: reading their counts from the command line, and the
// min / median / max of one figure over their rounds.
namespace wrenhold::testing {

// The text as a whole number above 0; std::invalid_argument naming `what` otherwise.
inline int PositiveNumber(std::string_view text, std::string_view what) {
    try {
        std::size_t used = 0;
        const int number = std::stoi(std::string(text), &used);
        if (used == text.size() && number > 0) return number;
    } catch (const std::exception&) {
    }
    throw std::invalid_argument(fmt::format("{} must be a whole number above 0, not \"{}\".", what, text));
}

struct Spread {
    double Min = 0;
    double Median = 0;
    double Max = 0;
};

// The spread of one figure of each round; there is at least one round.
template <typename Round, typename Figure>
Spread SpreadOf(const std::vector<Round>& rounds, Figure figure) {
    std::vector<double> values;
    values.reserve(rounds.size());
    for (const Round& round : rounds) values.push_back(figure(round));
    std::ranges::sort(values);
    const std::size_t middle = values.size() / 2;
    const double median = values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    return {values.front(), median, values.back()};
}

}  // namespace wrenhold::testing
