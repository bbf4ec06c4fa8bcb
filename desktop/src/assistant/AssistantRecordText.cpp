#include "assistant/AssistantRecordText.h"

#include <date/date.h>
#include <fmt/format.h>

#include <chrono>
#include <optional>
#include <string_view>
#include <vector>

namespace wrenhold::assistant {
namespace {

std::string Form(const std::string& value) { return value; }
std::string Form(bool value) { return value ? "True" : "False"; }
std::string Form(std::int32_t value) { return fmt::format("{}", value); }
std::string Form(AssistantRole value) { return ToString(value); }
std::string Form(AssistantProvider value) { return ToString(value); }
std::string Form(const AssistantContext& value) { return ToString(value); }
std::string Form(const AssistantImage& value) { return ToString(value); }
std::string Form(const AssistantMessage& value) { return ToString(value); }
std::string Form(const AssistantAction& value) { return ToString(value); }
std::string Form(const AssistantCall& value) { return ToString(value); }
std::string Form(std::chrono::system_clock::time_point value) {
    return date::format("%FT%TZ", std::chrono::floor<std::chrono::seconds>(value));
}

template <typename T>
std::string Form(const std::vector<T>& list) {
    if (list.empty()) return "[ ]";
    std::string out = "[ ";
    for (std::size_t i = 0; i < list.size(); ++i) out += (i == 0 ? "" : ", ") + Form(list[i]);
    return out + " ]";
}

template <typename T>
std::string Form(const std::optional<T>& value) {
    return value ? Form(*value) : std::string();
}

// Collects "Name = value" pairs into the record's form.
class Record {
public:
    explicit Record(std::string_view type) : out_(type) { out_ += " {"; }

    template <typename T>
    Record& Add(std::string_view name, const T& value) {
        out_ += first_ ? " " : ", ";
        first_ = false;
        out_.append(name).append(" = ").append(Form(value));
        return *this;
    }

    [[nodiscard]] std::string End() { return out_ + " }"; }

private:
    std::string out_;
    bool first_ = true;
};

}  // namespace

std::string ToString(AssistantRole role) {
    switch (role) {
        case AssistantRole::User: return "User";
        case AssistantRole::Assistant: return "Assistant";
        case AssistantRole::Action: return "Action";
        case AssistantRole::Result: return "Result";
    }
    return fmt::format("{}", static_cast<std::int32_t>(role));
}

std::string ToString(AssistantProvider provider) {
    switch (provider) {
        case AssistantProvider::Anthropic: return "Anthropic";
        case AssistantProvider::OpenAI: return "OpenAI";
    }
    return fmt::format("{}", static_cast<std::int32_t>(provider));
}

std::string ToString(const AssistantImage& image) {
    return Record("AssistantImage").Add("MediaType", image.MediaType).Add("Data", image.Data).End();
}

std::string ToString(const AssistantMessage& message) {
    return Record("AssistantMessage")
        .Add("Role", message.Role)
        .Add("Text", message.Text)
        .Add("CallId", message.CallId)
        .Add("Action", message.Action)
        .Add("Arguments", message.Arguments)
        .Add("Images", message.Images)
        .End();
}

std::string ToString(const AssistantAction& action) {
    return Record("AssistantAction")
        .Add("Name", action.Name)
        .Add("Description", action.Description)
        .Add("Parameters", action.Parameters)
        .Add("Changes", action.Changes)
        .End();
}

std::string ToString(const AssistantCall& call) {
    return Record("AssistantCall").Add("Id", call.Id).Add("Name", call.Name).Add("Arguments", call.Arguments).End();
}

std::string ToString(const AssistantContext& context) {
    return Record("AssistantContext")
        .Add("Tool", context.Tool)
        .Add("Platform", context.Platform)
        .Add("Dialect", context.Dialect)
        .Add("SignedInAs", context.SignedInAs)
        .Add("Server", context.Server)
        .Add("Database", context.Database)
        .Add("Target", context.Target)
        .Add("Selection", context.Selection)
        .Add("Objects", context.Objects)
        .Add("Differences", context.Differences)
        .Add("Statistics", context.Statistics)
        .Add("Rules", context.Rules)
        .Add("Output", context.Output)
        .End();
}

std::string ToString(const AssistantRequest& request) {
    return Record("AssistantRequest")
        .Add("Context", request.Context)
        .Add("History", request.History)
        .Add("Task", request.Task)
        .Add("Actions", request.Actions)
        .Add("Images", request.Images)
        .End();
}

std::string ToString(const AssistantReply& reply) {
    return Record("AssistantReply")
        .Add("Text", reply.Text)
        .Add("Model", reply.Model)
        .Add("InputTokens", reply.InputTokens)
        .Add("OutputTokens", reply.OutputTokens)
        .Add("StopReason", reply.StopReason)
        .Add("Refused", reply.Refused)
        .Add("Calls", reply.Calls)
        .Add("WasCut", reply.WasCut())
        .Add("NeedsActions", reply.NeedsActions())
        .End();
}

std::string ToString(const AssistantModel& model) {
    return Record("AssistantModel").Add("Id", model.Id).Add("Name", model.Name).Add("Released", model.Released).End();
}

std::string ToString(const AssistantSettings& settings) {
    return Record("AssistantSettings")
        .Add("Provider", settings.Provider)
        .Add("Endpoint", settings.Endpoint)
        .Add("Model", settings.Model)
        .End();
}

}  // namespace wrenhold::assistant
