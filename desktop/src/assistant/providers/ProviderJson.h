#pragma once

#include "assistant/AssistantRecords.h"

#include <boost/json/value.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Reading the JSON of a provider's answers: members by kind, the failure of an answer that does not
// have the shape the provider promises, and the order of model lists.
namespace wrenhold::assistant::providers {

// A provider's answer that is not of the shape its API gives (a missing member, an integer that is
// text). Not an AssistantException: the callers word it, since no action of the user mends it.
class ProviderAnswerException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The member of an object, or null when the value is no object or has no such member.
[[nodiscard]] const boost::json::value* MemberOf(const boost::json::value* value, std::string_view name) noexcept;
// The member of an object when it is an object itself, else null.
[[nodiscard]] const boost::json::value* ObjectMember(const boost::json::value* value, std::string_view name) noexcept;
// The text of a member that holds a string; none when it is missing or of another kind.
[[nodiscard]] std::optional<std::string> StringMember(const boost::json::value* value, std::string_view name);
// The value as a 32-bit integer; ProviderAnswerException naming `name` for any other kind or size.
[[nodiscard]] std::int32_t Int32Of(const boost::json::value& value, std::string_view name);
// The member that must be there; ProviderAnswerException naming it otherwise.
[[nodiscard]] const boost::json::value& RequiredMember(const boost::json::value* value, std::string_view name);
// A required member read as text: a string, or the empty text for null; ProviderAnswerException otherwise.
[[nodiscard]] std::string RequiredText(const boost::json::value* value, std::string_view name);
// A member that may be left out: its string, none when it is missing, ProviderAnswerException when it
// holds anything else (null included), so that a piece of the answer is never dropped unseen.
[[nodiscard]] std::optional<std::string> OptionalText(const boost::json::value* value, std::string_view name);

// A date and time with an offset ("2025-02-19T00:00:00Z", "...+02:00", with or without fractions),
// one without an offset being UTC, or a date alone ("2025-02-19"), which is its midnight in UTC; none
// when the text is no such time.
[[nodiscard]] std::optional<std::chrono::system_clock::time_point> ParseReleased(std::string_view text);

// Newest first; a model without a release time after every dated one; ties by id, ordinally.
void SortModels(std::vector<AssistantModel>& models);

}  // namespace wrenhold::assistant::providers
