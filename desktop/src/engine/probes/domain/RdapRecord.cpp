// How DomainProbe reads the members of an RDAP domain record it uses; every other member is ignored,
// and a member of another shape than RDAP gives it counts as absent.
#include "engine/probes/domain/DomainProbe.h"

#include "core/text/Text.h"
#include "engine/probes/domain/RdapDate.h"

#include <boost/json/value.hpp>

namespace wrenhold::ondrel {
namespace {

// The named member of an object when it is an array, or null.
const boost::json::array* ArrayMember(const boost::json::value& object, std::string_view name) {
    const auto* members = object.if_object();
    const auto* member = members != nullptr ? members->if_contains(name) : nullptr;
    return member != nullptr ? member->if_array() : nullptr;
}

// The named member of an object when it is a string, or null.
const boost::json::string* StringMember(const boost::json::value& object, std::string_view name) {
    const auto* members = object.if_object();
    const auto* member = members != nullptr ? members->if_contains(name) : nullptr;
    return member != nullptr ? member->if_string() : nullptr;
}

bool IsRegistrar(const boost::json::value& entity) {
    const auto* roles = ArrayMember(entity, "roles");
    if (roles == nullptr) return false;
    for (const auto& role : *roles) {
        if (const auto* text = role.if_string(); text != nullptr && *text == "registrar") return true;
    }
    return false;
}

// The "fn" of an entity's vCard: ["vcard", [[name, parameters, type, value], ...]].
std::optional<std::string> FormattedName(const boost::json::value& entity) {
    const auto* card = ArrayMember(entity, "vcardArray");
    if (card == nullptr || card->size() < 2 || !(*card)[1].is_array()) return std::nullopt;
    for (const auto& property : (*card)[1].get_array()) {
        const auto* fields = property.if_array();
        if (fields == nullptr || fields->size() < 4) continue;
        const auto* name = (*fields)[0].if_string();
        const auto* value = (*fields)[3].if_string();
        if (name != nullptr && *name == "fn" && value != nullptr) return std::string(*value);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::chrono::system_clock::time_point> DomainProbe::Event(const boost::json::value& root,
                                                                         std::string_view action) {
    const auto* events = ArrayMember(root, "events");
    if (events == nullptr) return std::nullopt;
    for (const auto& event : *events) {
        const auto* eventAction = StringMember(event, "eventAction");
        const auto* eventDate = StringMember(event, "eventDate");
        if (eventAction == nullptr || eventDate == nullptr || !text::EqualsIgnoreCase(*eventAction, action)) continue;
        if (const auto date = ParseRdapDate(*eventDate)) return date;
    }
    return std::nullopt;
}

std::optional<std::string> DomainProbe::Registrar(const boost::json::value& root) {
    const auto* entities = ArrayMember(root, "entities");
    if (entities == nullptr) return std::nullopt;
    for (const auto& entity : *entities) {
        if (!IsRegistrar(entity)) continue;
        if (auto name = FormattedName(entity)) return name;
        if (const auto* handle = StringMember(entity, "handle")) return std::string(*handle);
    }
    return std::nullopt;
}

std::vector<std::string> DomainProbe::Statuses(const boost::json::value& root) {
    std::vector<std::string> statuses;
    if (const auto* status = ArrayMember(root, "status")) {
        for (const auto& item : *status) {
            if (const auto* text = item.if_string()) statuses.emplace_back(*text);
        }
    }
    return statuses;
}

}  // namespace wrenhold::ondrel
