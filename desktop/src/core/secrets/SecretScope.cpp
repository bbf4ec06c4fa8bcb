#include "core/secrets/SecretScope.h"

#include "core/text/Text.h"

#include <exception>
#include <utility>

namespace wrenhold::core {

bool SecretScope::Allows(std::string_view name, std::string destination, const CancelToken& token) const {
    if (Bindings == nullptr) return true;
    return Bindings->Allows(name, SecretUse{.Project = Project, .Destination = std::move(destination)}, token);
}

void SecretScope::Save(const std::vector<std::string>& names, std::string destination,
                       const std::function<void()>& save, const CancelToken& token) const {
    if (Bindings == nullptr) {
        save();
        return;
    }
    const SecretUse use{.Project = Project, .Destination = std::move(destination)};
    SecretUses uses;
    for (const std::string& name : names) uses.insert_or_assign(name, use);
    const SecretUses earlier = Bindings->Replace(uses, token);
    try {
        save();
    } catch (...) {
        try {
            static_cast<void>(Bindings->Replace(earlier, CancelToken::None()));
        } catch (const std::exception&) {
            // The save's own failure is what the user must see. Only when both the store and the
            // record fail do the names stay recorded for this project over what the store held.
        }
        throw;
    }
}

std::string SecretScope::Destination(std::string_view host, std::int32_t port) {
    std::string name = text::ToLower(text::Trim(host));
    if (name.find(':') != std::string::npos && !name.starts_with('[')) name = "[" + name + "]";
    return name + ":" + std::to_string(port);
}

}  // namespace wrenhold::core
