#include "assistant/providers/OpenAIStream.h"

#include "assistant/AssistantException.h"
#include "assistant/providers/ProviderHttp.h"
#include "assistant/providers/ProviderJson.h"
#include "core/json/JsonText.h"

#include <boost/json/array.hpp>

#include <utility>

namespace wrenhold::assistant::providers {

OpenAIStream::OpenAIStream(std::string model, std::string key) : key_(std::move(key)), model_(std::move(model)) {}

std::optional<std::string> OpenAIStream::Take(const core::http::SseEvent& event) {
    if (done_) return std::nullopt;
    if (event.Data == "[DONE]") {
        done_ = true;
        return std::nullopt;
    }
    const boost::json::value root = core::ParseJson(event.Data, {});
    if (ObjectMember(&root, "error") != nullptr) {
        throw AssistantException("OpenAI stopped the answer: " + ProviderHttp::ErrorMessage(event.Data, key_));
    }
    if (std::optional<std::string> model = StringMember(&root, "model")) model_ = std::move(*model);
    if (const boost::json::value* usage = ObjectMember(&root, "usage")) {
        if (const boost::json::value* prompt = MemberOf(usage, "prompt_tokens")) inputTokens_ = Int32Of(*prompt, "prompt_tokens");
        if (const boost::json::value* completion = MemberOf(usage, "completion_tokens")) {
            outputTokens_ = Int32Of(*completion, "completion_tokens");
        }
    }
    const boost::json::value* choices = MemberOf(&root, "choices");
    if (choices == nullptr || !choices->is_array() || choices->get_array().empty()) return std::nullopt;
    const boost::json::value* choice = &choices->get_array().front();
    const boost::json::value* delta = MemberOf(choice, "delta");
    std::optional<std::string> piece = StringMember(delta, "content");
    if (piece) text_ += *piece;
    if (const boost::json::value* toolCalls = MemberOf(delta, "tool_calls"); toolCalls != nullptr && toolCalls->is_array()) {
        TakeToolCalls(toolCalls->get_array());
    }
    if (std::optional<std::string> finish = StringMember(choice, "finish_reason")) finishReason_ = std::move(finish);
    return piece;
}

void OpenAIStream::TakeToolCalls(const boost::json::array& pieces) {
    for (const boost::json::value& piece : pieces) {
        const boost::json::value* given = MemberOf(&piece, "index");
        // A piece without its index belongs to the call opened as the next one.
        const std::int32_t index = given != nullptr ? Int32Of(*given, "index") : static_cast<std::int32_t>(calls_.size());
        PendingCall& call = calls_[index];
        if (std::optional<std::string> id = StringMember(&piece, "id")) call.Id = std::move(*id);
        const boost::json::value* function = MemberOf(&piece, "function");
        if (std::optional<std::string> name = StringMember(function, "name")) call.Name = std::move(*name);
        if (std::optional<std::string> arguments = StringMember(function, "arguments")) call.Arguments += *arguments;
    }
}

AssistantReply OpenAIStream::Reply() {
    AssistantReply reply;
    reply.Text = std::move(text_);
    reply.Model = model_;
    reply.InputTokens = inputTokens_;
    reply.OutputTokens = outputTokens_;
    reply.StopReason = finishReason_;
    reply.Refused = finishReason_ == "content_filter";
    if (!calls_.empty()) {
        reply.Calls.emplace();
        for (auto& [index, call] : calls_) {
            reply.Calls->push_back(AssistantCall{std::move(call.Id), std::move(call.Name),
                                                 call.Arguments.empty() ? std::string("{}") : std::move(call.Arguments)});
        }
    }
    return reply;
}

}  // namespace wrenhold::assistant::providers
