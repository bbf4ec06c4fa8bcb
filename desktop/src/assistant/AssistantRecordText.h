#pragma once

#include "assistant/AssistantRecords.h"
#include "assistant/AssistantSettings.h"

#include <string>

// The text form of the assistant's records, for diagnostics and test output:
// "TypeName { Member = value, ... }" with the members in declared order. An absent value prints as
// nothing, a list as its elements' forms between "[ " and " ]", a truth value as True or False, a
// time as UTC in ISO 8601. AssistantReply ends with its computed WasCut and NeedsActions.
//
// The forms print the texts as they are: the conversation may hold what the user typed, so a caller
// that writes one to a log scrubs it first.
namespace wrenhold::assistant {

[[nodiscard]] std::string ToString(AssistantRole role);
[[nodiscard]] std::string ToString(AssistantProvider provider);
[[nodiscard]] std::string ToString(const AssistantImage& image);
[[nodiscard]] std::string ToString(const AssistantMessage& message);
[[nodiscard]] std::string ToString(const AssistantAction& action);
[[nodiscard]] std::string ToString(const AssistantCall& call);
[[nodiscard]] std::string ToString(const AssistantContext& context);
[[nodiscard]] std::string ToString(const AssistantRequest& request);
[[nodiscard]] std::string ToString(const AssistantReply& reply);
[[nodiscard]] std::string ToString(const AssistantModel& model);
[[nodiscard]] std::string ToString(const AssistantSettings& settings);

}  // namespace wrenhold::assistant
