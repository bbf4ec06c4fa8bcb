#include "assistant/AssistantImages.h"
#include "assistant/AssistantPrompt.h"
#include "assistant/AssistantScrubber.h"
#include "assistant/AssistantService.h"
#include "core/text/Text.h"

#include <algorithm>
#include <iterator>

namespace wrenhold::assistant {
namespace {

bool IsTalk(const AssistantMessage& message) {
    return message.Role == AssistantRole::User || message.Role == AssistantRole::Assistant;
}

bool IsQuestion(const AssistantMessage& message) {
    return message.Role == AssistantRole::User && !text::IsBlank(message.Text);
}

// The message as it may leave the process: texts scrubbed, and no images (those of earlier turns
// are never sent again).
AssistantMessage Outgoing(const AssistantMessage& message) {
    AssistantMessage copy{message.Role, AssistantScrubber::Scrub(message.Text), message.CallId, message.Action,
                          std::nullopt, std::nullopt};
    if (message.Arguments) copy.Arguments = AssistantScrubber::Scrub(*message.Arguments);
    return copy;
}

}  // namespace

std::vector<AssistantMessage> AssistantService::Messages(const AssistantRequest& request) {
    const std::vector<AssistantMessage>& history = request.History;
    auto recent = history.begin() + static_cast<std::ptrdiff_t>(history.size() - std::min(history.size(), MaxHistory));

    std::vector<AssistantMessage> messages;
    // A question answered through many actions outgrows the window with its calls and results alone.
    // Without its question the window would be cut away whole below (a conversation starts with the
    // user), and the model would carry on with nothing; so the question takes the window's first
    // place instead of its oldest message.
    if (std::none_of(recent, history.end(), IsQuestion)) {
        const auto question = std::find_if(std::make_reverse_iterator(recent), history.rend(), IsQuestion);
        if (question != history.rend()) {
            messages.push_back(Outgoing(*question));
            ++recent;
        }
    }
    for (auto it = recent; it != history.end(); ++it) {
        if (IsTalk(*it) && text::IsBlank(it->Text)) continue;
        messages.push_back(Outgoing(*it));
    }

    // A provider takes a conversation that starts with the user, whose results each answer a call
    // just before them, and that does not end with a call still waiting for its result.
    const auto firstUser = std::find_if(messages.begin(), messages.end(),
                                        [](const AssistantMessage& m) { return m.Role == AssistantRole::User; });
    messages.erase(messages.begin(), firstUser);
    while (messages.size() >= 2 && messages[0].Role == AssistantRole::User && messages[1].Role == AssistantRole::Result) {
        messages.erase(messages.begin() + 1);
    }
    // The question of this round reaches the model as the task of the CONTEXT block.
    if (!messages.empty() && messages.back().Role == AssistantRole::User) messages.pop_back();
    while (!messages.empty() && messages.back().Role == AssistantRole::Action) messages.pop_back();

    std::string task = request.Task;
    if (text::IsBlank(task) && !messages.empty() && messages.back().Role == AssistantRole::Result) task = CarryOnTask;

    AssistantImages::Check(request.Images);
    AssistantMessage turn{AssistantRole::User, AssistantPrompt::ContextBlock(request.Context, task), std::nullopt,
                          std::nullopt, std::nullopt, std::nullopt};
    if (request.Images && !request.Images->empty()) turn.Images = request.Images;
    messages.push_back(std::move(turn));
    return messages;
}

}  // namespace wrenhold::assistant
