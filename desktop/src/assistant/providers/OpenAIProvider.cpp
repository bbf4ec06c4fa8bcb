#include "assistant/providers/OpenAIProvider.h"

#include "assistant/providers/OpenAIStream.h"
#include "assistant/providers/ProviderHttp.h"
#include "assistant/providers/ProviderJson.h"
#include "core/json/JsonText.h"
#include "core/text/Text.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <chrono>
#include <utility>

namespace wrenhold::assistant::providers {
namespace {

using boost::json::array;
using boost::json::object;

// A User or Assistant message: its text alone, or its images and then its text.
boost::json::value Content(const AssistantMessage& message) {
    if (!message.Images || message.Images->empty()) return boost::json::string(ProviderHttp::Outgoing(message.Text));
    array parts;
    for (const AssistantImage& image : *message.Images) {
        parts.push_back(object{{"type", "image_url"},
                               {"image_url", object{{"url", "data:" + image.MediaType + ";base64," + image.Data}}}});
    }
    parts.push_back(object{{"type", "text"}, {"text", ProviderHttp::Outgoing(message.Text)}});
    return parts;
}

// The calls of one answer as one assistant message, the texts written with them joined.
object Calls(const Turn& turn) {
    std::string texts;
    array calls;
    for (const AssistantMessage& message : turn) {
        if (!text::IsBlank(message.Text)) {
            if (!texts.empty()) texts += '\n';
            texts += ProviderHttp::Outgoing(message.Text);
        }
        const std::string arguments = message.Arguments.value_or(std::string());
        calls.push_back(object{{"id", message.CallId.value_or(std::string())},
                               {"type", "function"},
                               {"function", object{{"name", message.Action.value_or(std::string())},
                                                   {"arguments", text::IsBlank(arguments)
                                                                     ? std::string("{}")
                                                                     : ProviderHttp::Outgoing(arguments)}}}});
    }
    object written{{"role", "assistant"}};
    written["content"] = texts.empty() ? boost::json::value(nullptr) : boost::json::value(texts);
    written["tool_calls"] = std::move(calls);
    return written;
}

array Messages(std::string_view system, const std::vector<AssistantMessage>& messages) {
    array written;
    written.push_back(object{{"role", "system"}, {"content", system}});
    for (const Turn& turn : ProviderHttp::Turns(messages)) {
        switch (turn.front().Role) {
            case AssistantRole::User:
            case AssistantRole::Assistant:
                written.push_back(object{{"role", turn.front().Role == AssistantRole::User ? "user" : "assistant"},
                                         {"content", Content(turn.front())}});
                break;
            case AssistantRole::Result:
                for (const AssistantMessage& result : turn) {
                    written.push_back(object{{"role", "tool"},
                                             {"tool_call_id", result.CallId.value_or(std::string())},
                                             {"content", ProviderHttp::Outgoing(result.Text)}});
                }
                break;
            case AssistantRole::Action:
                written.push_back(Calls(turn));
                break;
        }
    }
    return written;
}

std::vector<AssistantModel> ModelList(const std::string& body) {
    const boost::json::value root = core::ParseJson(body, {});
    std::vector<AssistantModel> models;
    const boost::json::value* data = MemberOf(&root, "data");
    if (data == nullptr || !data->is_array()) return models;
    for (const boost::json::value& element : data->get_array()) {
        const boost::json::value* id = MemberOf(&element, "id");
        if (id == nullptr || id->is_null()) continue;
        if (!id->is_string()) throw ProviderAnswerException("The provider's model \"id\" is not text.");
        const std::string text(id->get_string());
        if (text.empty() || !OpenAIProvider::IsChatModel(text)) continue;
        AssistantModel model{text, text, std::nullopt};
        if (const boost::json::value* created = MemberOf(&element, "created"); created != nullptr && created->is_number()) {
            if (!created->is_int64()) throw ProviderAnswerException("The provider's model \"created\" is not a whole number.");
            model.Released = std::chrono::system_clock::time_point(std::chrono::seconds(created->get_int64()));
        }
        models.push_back(std::move(model));
    }
    SortModels(models);
    return models;
}

}  // namespace

bool OpenAIProvider::IsChatModel(std::string_view id) {
    const std::string lower = text::ToLower(id);
    const bool candidate = lower.starts_with("gpt-") || (lower.size() >= 2 && lower[0] == 'o' && lower[1] >= '0' && lower[1] <= '9');
    if (!candidate) return false;
    for (const std::string_view word : NonChatWords) {
        if (lower.find(word) != std::string::npos) return false;
    }
    return true;
}

boost::json::object OpenAIProvider::Body(std::string_view model, std::string_view system,
                                         const std::vector<AssistantMessage>& messages,
                                         const std::vector<AssistantAction>& actions) {
    object body;
    body["model"] = model;
    body["stream"] = true;
    body["stream_options"] = object{{"include_usage", true}};
    body["max_completion_tokens"] = MaxCompletionTokens;
    body["messages"] = Messages(system, messages);
    if (!actions.empty()) {
        array tools;
        for (const AssistantAction& action : actions) {
            tools.push_back(object{{"type", "function"},
                                   {"function", object{{"name", action.Name},
                                                       {"description", action.Description},
                                                       {"parameters", ProviderHttp::JsonValue(action.Parameters)}}}});
        }
        body["tools"] = std::move(tools);
    }
    return body;
}

boost::asio::awaitable<AssistantReply> OpenAIProvider::AskAsync(AssistantSettings settings, std::string key,
                                                                std::string system, std::vector<AssistantMessage> messages,
                                                                std::vector<AssistantAction> actions,
                                                                AssistantTextSink onText, core::CancelToken token) {
    const std::string sent = ProviderHttp::KeyOf(key, Name);
    core::http::HttpRequest request;
    request.Method = "POST";
    request.Url = ProviderHttp::Address(settings, "/v1/chat/completions");
    request.Headers.Add("Authorization", "Bearer " + sent);
    request.Headers.Add("accept", "text/event-stream");
    ProviderHttp::SetJson(request, Body(settings.Model, system, messages, actions));

    const core::http::RequestTimeLimit limit = ProviderHttp::StartLimit(request.Url, token);
    core::http::SseReader reader(co_await ProviderHttp::SendAsync(std::move(request), Name, sent, limit));
    OpenAIStream stream(settings.Model, sent);
    while (!stream.Done()) {
        const std::optional<core::http::SseEvent> chunk = co_await ProviderHttp::NextEventAsync(reader, limit);
        if (!chunk) break;
        const std::optional<std::string> piece = stream.Take(*chunk);
        if (onText && piece && !piece->empty()) co_await onText(*piece);
    }
    co_return stream.Reply();
}

boost::asio::awaitable<std::vector<AssistantModel>> OpenAIProvider::ListModelsAsync(AssistantSettings settings,
                                                                                    std::string key,
                                                                                    core::CancelToken token) {
    const std::string sent = ProviderHttp::KeyOf(key, Name);
    core::http::HttpRequest request;
    request.Url = ProviderHttp::Address(settings, "/v1/models");
    request.Headers.Add("Authorization", "Bearer " + sent);
    const core::http::RequestTimeLimit limit = ProviderHttp::StartLimit(request.Url, token);
    core::http::HttpResponse response = co_await ProviderHttp::SendAsync(std::move(request), Name, sent, limit);
    co_return ModelList(co_await ProviderHttp::ReadAllAsync(response, ProviderHttp::MaxListBytes, limit));
}

}  // namespace wrenhold::assistant::providers
