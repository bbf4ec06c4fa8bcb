#include "assistant/providers/ProviderJson.h"

#include <boost/json/object.hpp>
#include <date/date.h>
#include <fmt/format.h>

#include <algorithm>
#include <limits>

namespace wrenhold::assistant::providers {

const boost::json::value* MemberOf(const boost::json::value* value, std::string_view name) noexcept {
    const boost::json::object* object = value == nullptr ? nullptr : value->if_object();
    return object == nullptr ? nullptr : object->if_contains(name);
}

const boost::json::value* ObjectMember(const boost::json::value* value, std::string_view name) noexcept {
    const boost::json::value* member = MemberOf(value, name);
    return member != nullptr && member->is_object() ? member : nullptr;
}

std::optional<std::string> StringMember(const boost::json::value* value, std::string_view name) {
    const boost::json::value* member = MemberOf(value, name);
    if (member == nullptr || !member->is_string()) return std::nullopt;
    return std::string(member->get_string());
}

std::int32_t Int32Of(const boost::json::value& value, std::string_view name) {
    constexpr std::int64_t Low = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t High = std::numeric_limits<std::int32_t>::max();
    if (value.is_int64() && value.get_int64() >= Low && value.get_int64() <= High) {
        return static_cast<std::int32_t>(value.get_int64());
    }
    if (value.is_uint64() && value.get_uint64() <= static_cast<std::uint64_t>(High)) {
        return static_cast<std::int32_t>(value.get_uint64());
    }
    throw ProviderAnswerException(fmt::format("The provider's \"{}\" is not a whole number.", name));
}

const boost::json::value& RequiredMember(const boost::json::value* value, std::string_view name) {
    const boost::json::value* member = MemberOf(value, name);
    if (member == nullptr) throw ProviderAnswerException(fmt::format("The provider's answer has no \"{}\".", name));
    return *member;
}

std::string RequiredText(const boost::json::value* value, std::string_view name) {
    const boost::json::value& member = RequiredMember(value, name);
    if (member.is_null()) return std::string();
    if (!member.is_string()) throw ProviderAnswerException(fmt::format("The provider's \"{}\" is not text.", name));
    return std::string(member.get_string());
}

std::optional<std::string> OptionalText(const boost::json::value* value, std::string_view name) {
    const boost::json::value* member = MemberOf(value, name);
    if (member == nullptr) return std::nullopt;
    if (!member->is_string()) throw ProviderAnswerException(fmt::format("The provider's \"{}\" is not text.", name));
    return std::string(member->get_string());
}

namespace {

// The number of exactly `count` digits at `at`, or none.
std::optional<int> Digits(std::string_view text, std::size_t at, std::size_t count) {
    if (at + count > text.size()) return std::nullopt;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace

std::optional<std::chrono::system_clock::time_point> ParseReleased(std::string_view text) {
    using namespace std::chrono;
    // "YYYY-MM-DD" alone, or followed by "THH:MM:SS", an optional fraction, then "Z", an offset
    // "+HH:MM" or nothing.
    const std::optional<int> year = Digits(text, 0, 4);
    const std::optional<int> month = Digits(text, 5, 2);
    const std::optional<int> day = Digits(text, 8, 2);
    if (!year || !month || !day || text[4] != '-' || text[7] != '-') return std::nullopt;
    const date::year_month_day date{date::year{*year}, date::month{static_cast<unsigned>(*month)},
                                    date::day{static_cast<unsigned>(*day)}};
    if (!date.ok()) return std::nullopt;
    if (text.size() == 10) return date::sys_days(date);
    const std::optional<int> hour = Digits(text, 11, 2);
    const std::optional<int> minute = Digits(text, 14, 2);
    const std::optional<int> second = Digits(text, 17, 2);
    if (!hour || !minute || !second || (text[10] != 'T' && text[10] != 't') || text[13] != ':' || text[16] != ':' ||
        *hour > 23 || *minute > 59 || *second > 59) {
        return std::nullopt;
    }
    system_clock::time_point time = date::sys_days(date) + hours(*hour) + minutes(*minute) + seconds(*second);
    std::size_t at = 19;
    if (at < text.size() && text[at] == '.') {
        microseconds fraction{0};
        std::size_t digits = 0;
        for (++at; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, ++digits) {
            if (digits < 6) fraction = fraction * 10 + microseconds(text[at] - '0');
        }
        if (digits == 0) return std::nullopt;
        for (; digits < 6; ++digits) fraction *= 10;
        time += fraction;
    }
    const std::string_view zone = text.substr(at);
    if (zone.empty() || zone == "Z" || zone == "z") return time;
    const std::optional<int> offsetHours = Digits(zone, 1, 2);
    const std::optional<int> offsetMinutes = Digits(zone, 4, 2);
    if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || zone[3] != ':' || !offsetHours || !offsetMinutes) {
        return std::nullopt;
    }
    const minutes offset = hours(*offsetHours) + minutes(*offsetMinutes);
    return zone[0] == '+' ? time - offset : time + offset;
}

void SortModels(std::vector<AssistantModel>& models) {
    std::stable_sort(models.begin(), models.end(), [](const AssistantModel& a, const AssistantModel& b) {
        if (a.Released != b.Released) {
            if (!a.Released) return false;
            if (!b.Released) return true;
            return *a.Released > *b.Released;
        }
        return a.Id < b.Id;
    });
}

}  // namespace wrenhold::assistant::providers
