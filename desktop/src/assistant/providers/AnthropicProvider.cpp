#include "assistant/providers/AnthropicProvider.h"

#include "assistant/providers/AnthropicStream.h"
#include "assistant/providers/ProviderHttp.h"
#include "assistant/providers/ProviderJson.h"
#include "core/json/JsonText.h"
#include "core/text/Text.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <utility>

namespace wrenhold::assistant::providers {
namespace {

using boost::json::array;
using boost::json::object;

object TextBlock(std::string_view text) { return object{{"type", "text"}, {"text", ProviderHttp::Outgoing(text)}}; }

// A User or Assistant message: its text alone, or its images and then its text.
boost::json::value Content(const AssistantMessage& message) {
    if (!message.Images || message.Images->empty()) return boost::json::string(ProviderHttp::Outgoing(message.Text));
    array blocks;
    for (const AssistantImage& image : *message.Images) {
        blocks.push_back(object{{"type", "image"},
                                {"source", object{{"type", "base64"}, {"media_type", image.MediaType}, {"data", image.Data}}}});
    }
    blocks.push_back(TextBlock(message.Text));
    return blocks;
}

// A run of Action messages (the calls of one answer) or of Result messages.
array CallBlocks(const Turn& turn) {
    array blocks;
    for (const AssistantMessage& message : turn) {
        if (message.Role == AssistantRole::Action) {
            if (!text::IsBlank(message.Text)) blocks.push_back(TextBlock(message.Text));
            blocks.push_back(object{{"type", "tool_use"},
                                    {"id", message.CallId.value_or(std::string())},
                                    {"name", message.Action.value_or(std::string())},
                                    {"input", ProviderHttp::JsonValue(ProviderHttp::Outgoing(message.Arguments.value_or(std::string())))}});
        } else {
            blocks.push_back(object{{"type", "tool_result"},
                                    {"tool_use_id", message.CallId.value_or(std::string())},
                                    {"content", ProviderHttp::Outgoing(message.Text)}});
        }
    }
    return blocks;
}

array Messages(const std::vector<AssistantMessage>& messages) {
    array written;
    for (const Turn& turn : ProviderHttp::Turns(messages)) {
        const AssistantRole first = turn.front().Role;
        const bool user = first == AssistantRole::User || first == AssistantRole::Result;
        const bool single = first == AssistantRole::User || first == AssistantRole::Assistant;
        written.push_back(object{{"role", user ? "user" : "assistant"},
                                 {"content", single ? Content(turn.front()) : boost::json::value(CallBlocks(turn))}});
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
        if (id->get_string().empty()) continue;
        AssistantModel model;
        model.Id = std::string(id->get_string());
        model.Name = StringMember(&element, "display_name").value_or(model.Id);
        if (const std::optional<std::string> created = StringMember(&element, "created_at")) model.Released = ParseReleased(*created);
        models.push_back(std::move(model));
    }
    SortModels(models);
    return models;
}

}  // namespace

bool AnthropicProvider::IsCurrent(std::string_view model) {
    const std::string_view id = text::Trim(model);
    for (const std::string_view prefix : CurrentPrefixes) {
        if (text::StartsWithIgnoreCase(id, prefix)) return true;
    }
    return false;
}

boost::json::object AnthropicProvider::Body(std::string_view model, std::string_view system,
                                            const std::vector<AssistantMessage>& messages,
                                            const std::vector<AssistantAction>& actions) {
    const bool current = IsCurrent(model);
    object body;
    body["model"] = model;
    body["max_tokens"] = MaxTokens;
    body["stream"] = true;
    body["system"] = system;
    if (current) {
        body["fallbacks"] = "default";
        body["output_config"] = object{{"effort", "medium"}};
    }
    if (!actions.empty()) {
        array tools;
        for (const AssistantAction& action : actions) {
            tools.push_back(object{{"name", action.Name},
                                   {"description", action.Description},
                                   {"input_schema", ProviderHttp::JsonValue(action.Parameters)}});
        }
        body["tools"] = std::move(tools);
    }
    body["messages"] = Messages(messages);
    return body;
}

boost::asio::awaitable<AssistantReply> AnthropicProvider::AskAsync(AssistantSettings settings, std::string key,
                                                                   std::string system, std::vector<AssistantMessage> messages,
                                                                   std::vector<AssistantAction> actions,
                                                                   AssistantTextSink onText, core::CancelToken token) {
    const std::string sent = ProviderHttp::KeyOf(key, Name);
    core::http::HttpRequest request;
    request.Method = "POST";
    request.Url = ProviderHttp::Address(settings, "/v1/messages");
    request.Headers.Add("x-api-key", sent);
    request.Headers.Add("anthropic-version", std::string(ApiVersion));
    request.Headers.Add("accept", "text/event-stream");
    if (IsCurrent(settings.Model)) request.Headers.Add("anthropic-beta", std::string(BetaHeader));
    ProviderHttp::SetJson(request, Body(settings.Model, system, messages, actions));

    const core::http::RequestTimeLimit limit = ProviderHttp::StartLimit(request.Url, token);
    core::http::SseReader reader(co_await ProviderHttp::SendAsync(std::move(request), Name, sent, limit));
    AnthropicStream stream(settings.Model, sent);
    while (const std::optional<core::http::SseEvent> event = co_await ProviderHttp::NextEventAsync(reader, limit)) {
        const std::optional<std::string> piece = stream.Take(*event);
        if (onText && piece && !piece->empty()) co_await onText(*piece);
    }
    co_return stream.Reply();
}

boost::asio::awaitable<std::vector<AssistantModel>> AnthropicProvider::ListModelsAsync(AssistantSettings settings,
                                                                                       std::string key,
                                                                                       core::CancelToken token) {
    const std::string sent = ProviderHttp::KeyOf(key, Name);
    core::http::HttpRequest request;
    request.Url = ProviderHttp::Address(settings, "/v1/models?limit=1000");
    request.Headers.Add("x-api-key", sent);
    request.Headers.Add("anthropic-version", std::string(ApiVersion));
    const core::http::RequestTimeLimit limit = ProviderHttp::StartLimit(request.Url, token);
    core::http::HttpResponse response = co_await ProviderHttp::SendAsync(std::move(request), Name, sent, limit);
    co_return ModelList(co_await ProviderHttp::ReadAllAsync(response, ProviderHttp::MaxListBytes, limit));
}

}  // namespace wrenhold::assistant::providers
