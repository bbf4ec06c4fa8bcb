#pragma once

#include <QList>
#include <QPointF>

#include <algorithm>
#include <chrono>
#include <optional>
#include <ranges>

namespace wrenhold::desktop {

// One value at one UTC time, such as a check's response time in milliseconds.
struct TimedValue {
    std::chrono::system_clock::time_point At{};
    double Value = 0;

    friend bool operator==(const TimedValue&, const TimedValue&) = default;
};

// Timed values as the points of a small line chart: x is the share of the time span from the first
// value to the last, y the share of the top value, each between 0 and 1. Pure; safe from any thread.
class Sparkline {
public:
    // Nothing for fewer than two values. The top is the given one, else the largest value; y is held
    // between 0 and 1, x is not (the values are expected in time order).
    template <std::ranges::bidirectional_range Values>
    requires std::ranges::common_range<Values> && std::same_as<std::ranges::range_value_t<Values>, TimedValue>
    [[nodiscard]] static QList<QPointF> Of(const Values& values, std::optional<double> top = std::nullopt) {
        QList<QPointF> points;
        const auto count = std::ranges::distance(values);
        if (count < 2) return points;

        const auto start = std::ranges::begin(values)->At;
        const auto end = std::ranges::prev(std::ranges::end(values))->At;
        const double span = std::max(SecondsBetween(start, end), MinimumSpan);
        const double largest = std::ranges::max(values, {}, &TimedValue::Value).Value;
        const double height = std::max(top.value_or(largest), MinimumTop);

        points.reserve(static_cast<qsizetype>(count));
        for (const TimedValue& value : values) {
            points.append(QPointF(SecondsBetween(start, value.At) / span, std::clamp(value.Value / height, 0.0, 1.0)));
        }
        return points;
    }

private:
    static constexpr double MinimumSpan = 0.001;    // seconds: values at one time still divide
    static constexpr double MinimumTop = 0.000001;  // a top of 0 or below still divides

    static double SecondsBetween(std::chrono::system_clock::time_point from, std::chrono::system_clock::time_point to) {
        return std::chrono::duration<double>(to - from).count();
    }
};

}  // namespace wrenhold::desktop
