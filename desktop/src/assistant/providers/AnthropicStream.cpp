#include "assistant/providers/AnthropicStream.h"

#include "assistant/AssistantException.h"
#include "assistant/providers/ProviderHttp.h"
#include "assistant/providers/ProviderJson.h"
#include "core/json/JsonText.h"

#include <utility>

namespace wrenhold::assistant::providers {

AnthropicStream::AnthropicStream(std::string model, std::string key) : key_(std::move(key)), model_(std::move(model)) {}

std::optional<std::string> AnthropicStream::Take(const core::http::SseEvent& event) {
    const boost::json::value root = core::ParseJson(event.Data, {});
    const std::string type = StringMember(&root, "type").value_or(event.Name.value_or(std::string()));
    const boost::json::value* block = ObjectMember(&root, "content_block");
    const boost::json::value* delta = ObjectMember(&root, "delta");
    const std::optional<std::string> deltaType = StringMember(delta, "type");

    if (type == "content_block_start" && block != nullptr && StringMember(block, "type") == "tool_use") {
        const std::int32_t index = Int32Of(RequiredMember(&root, "index"), "index");
        calls_[index] = PendingCall{RequiredText(block, "id"), RequiredText(block, "name"), std::string()};
        return std::nullopt;
    }
    if (type == "content_block_delta" && delta != nullptr && deltaType == "input_json_delta") {
        const auto call = calls_.find(Int32Of(RequiredMember(&root, "index"), "index"));
        if (call != calls_.end()) {
            call->second.Arguments += OptionalText(delta, "partial_json").value_or(std::string());
            return std::nullopt;
        }
        // A delta of a call never started matches no later rule either.
    }
    if (type == "message_start" && MemberOf(&root, "message") != nullptr) {
        const boost::json::value* message = MemberOf(&root, "message");
        if (const boost::json::value* model = MemberOf(message, "model"); model != nullptr && !model->is_null()) {
            if (!model->is_string()) throw ProviderAnswerException("The provider's \"model\" is not text.");
            model_ = std::string(model->get_string());
        }
        if (const boost::json::value* input = MemberOf(MemberOf(message, "usage"), "input_tokens")) {
            inputTokens_ = Int32Of(*input, "input_tokens");
        }
        return std::nullopt;
    }
    if (type == "content_block_delta" && delta != nullptr && deltaType == "text_delta") {
        std::string piece = RequiredText(delta, "text");
        text_ += piece;
        return piece;
    }
    if (type == "message_delta") {
        if (std::optional<std::string> stop = StringMember(MemberOf(&root, "delta"), "stop_reason")) stopReason_ = std::move(stop);
        if (const boost::json::value* output = MemberOf(MemberOf(&root, "usage"), "output_tokens")) {
            outputTokens_ = Int32Of(*output, "output_tokens");
        }
        return std::nullopt;
    }
    if (type == "error") {
        throw AssistantException("Anthropic stopped the answer: " + ProviderHttp::ErrorMessage(event.Data, key_));
    }
    return std::nullopt;
}

AssistantReply AnthropicStream::Reply() {
    AssistantReply reply;
    reply.Text = std::move(text_);
    reply.Model = model_;
    reply.InputTokens = inputTokens_;
    reply.OutputTokens = outputTokens_;
    reply.StopReason = stopReason_;
    reply.Refused = stopReason_ == "refusal";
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
