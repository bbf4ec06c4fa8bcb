// The probe's helpers on Resource Manager ids, apart from its checks.
#include "engine/probes/aws/AzureProbe.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "core/text/Regex.h"
#include "core/text/Text.h"

namespace wrenhold::ondrel {
namespace {

// A resource id, with an optional child resource pair (a Service Bus queue in its namespace).
const text::Regex& ResourceShape() {
    static const text::Regex shape(
        "^/subscriptions/(?<subscription>[^/]+)/resourceGroups/(?<group>[^/]+)/providers/(?<provider>[^/]+)/"
        "(?<type>[^/]+)/(?<name>[^/]+)(?:/(?<child>[^/]+)/(?<childName>[^/]+))?$",
        text::RegexOptions::IgnoreCase);
    return shape;
}

constexpr std::array<std::pair<std::string_view, AzureResourceType>, 5> WatchedTypes{{
    {"microsoft.compute/virtualmachines", AzureResourceType::VirtualMachine},
    {"microsoft.web/sites", AzureResourceType::WebApp},
    {"microsoft.storage/storageaccounts", AzureResourceType::StorageAccount},
    {"microsoft.keyvault/vaults", AzureResourceType::KeyVault},
    {"microsoft.servicebus/namespaces/queues", AzureResourceType::ServiceBusQueue},
}};

}  // namespace

std::optional<AzureResourceType> AzureProbe::TypeOf(std::string_view id) {
    const auto match = ResourceShape().MatchWhole(text::Trim(id));
    if (!match) return std::nullopt;

    std::string path = std::string(match->Group("provider").value_or("")) + "/" +
                       std::string(match->Group("type").value_or(""));
    if (const auto child = match->Group("child")) path += "/" + std::string(*child);
    path = text::ToLower(path);

    for (const auto& [watched, type] : WatchedTypes) {
        if (path == watched) return type;
    }
    return std::nullopt;
}

std::string_view AzureProbe::Words(AzureResourceType type) noexcept {
    switch (type) {
        case AzureResourceType::VirtualMachine: return "virtual machine";
        case AzureResourceType::WebApp: return "App Service or Function app";
        case AzureResourceType::StorageAccount: return "Storage account";
        case AzureResourceType::KeyVault: return "Key Vault";
        case AzureResourceType::ServiceBusQueue: break;
    }
    return "Service Bus queue";
}

std::string AzureProbe::Short(std::string_view id) {
    const auto match = ResourceShape().MatchWhole(text::Trim(id));
    if (!match) return std::string(id);

    std::string words = std::string(match->Group("group").value_or("")) + "/" +
                        std::string(match->Group("name").value_or(""));
    if (const auto child = match->Group("childName")) words += "/" + std::string(*child);
    return words;
}

std::optional<std::string> AzureProbe::EscapedPath(std::string_view id) {
    std::string_view rest = text::Trim(id);
    if (!rest.starts_with('/')) return std::nullopt;
    std::string path;
    while (!rest.empty()) {
        rest.remove_prefix(1);  // the "/" before the part
        const std::size_t end = std::min(rest.find('/'), rest.size());
        const std::string_view part = text::Trim(rest.substr(0, end));
        if (part.empty() || part == "." || part == "..") return std::nullopt;
        path += "/" + text::PercentEncode(part);
        rest.remove_prefix(end);
    }
    return path;
}

}  // namespace wrenhold::ondrel
