#pragma once

#include "assistant/AssistantRecords.h"
#include "assistant/AssistantSettings.h"
#include "core/runtime/CancelToken.h"

// GCC 12 reports false null dereferences in Asio's executors once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/awaitable.hpp>
#pragma GCC diagnostic pop

#include <functional>
#include <string>
#include <vector>

namespace wrenhold::assistant {

// Receives each piece of answer text as soon as it is read; the provider awaits it before it reads on.
using AssistantTextSink = std::function<boost::asio::awaitable<void>(std::string piece)>;

// A model provider. A provider object keeps no state between calls, so one serves every request.
// Failures the user can act on are AssistantException; a cancellation passes through as
// OperationCanceledException.
class IAssistantProvider {
public:
    virtual ~IAssistantProvider() = default;

    // Sends the conversation (already shaped by the service) with the system prompt and the actions
    // offered (possibly none), streaming the answer text to onText when one is given.
    [[nodiscard]] virtual boost::asio::awaitable<AssistantReply> AskAsync(AssistantSettings settings, std::string key,
                                                                          std::string system,
                                                                          std::vector<AssistantMessage> messages,
                                                                          std::vector<AssistantAction> actions,
                                                                          AssistantTextSink onText,
                                                                          core::CancelToken token) = 0;

    // The models the key may use.
    [[nodiscard]] virtual boost::asio::awaitable<std::vector<AssistantModel>> ListModelsAsync(
        AssistantSettings settings, std::string key, core::CancelToken token) = 0;

protected:
    IAssistantProvider() = default;
    IAssistantProvider(const IAssistantProvider&) = default;
    IAssistantProvider& operator=(const IAssistantProvider&) = default;
};

}  // namespace wrenhold::assistant
