#pragma once

#include "core/runtime/CancelToken.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace wrenhold::core {

// What a saved secret is used for: the project file that uses it (its full path) and the server it
// goes to ("host:port", or a webhook's host).
struct SecretUse {
    std::string Project;
    std::string Destination;

    friend bool operator==(const SecretUse&, const SecretUse&) = default;
};

// Secret names with what each is for; none for a name that has no record.
using SecretUses = std::map<std::string, std::optional<SecretUse>, std::less<>>;

// A record of which project and server each saved secret is for, so that a secret saved for one
// project is never sent to another project's server of the same monitor or channel name. It holds
// the secrets' names only, never a secret. Implementations are safe to call from any thread and
// block on their storage: call them off the UI thread.
class ISecretBindings {
public:
    virtual ~ISecretBindings() = default;

    // True when the named secret may be used for `use`: it was recorded for that use, or nothing is
    // recorded for it yet and it is recorded for `use` now. Throws SecretBindingException when the
    // record cannot be read or written, so that no secret is used while its record is unknown.
    [[nodiscard]] virtual bool Allows(std::string_view name, const SecretUse& use, const CancelToken& token) = 0;

    // Records each name's use (none drops the name's record) in one write, and gives what was recorded
    // for them before, so that a failed save can put it back. Throws SecretBindingException, changing
    // nothing, when the record cannot be read or written.
    virtual SecretUses Replace(const SecretUses& uses, const CancelToken& token) = 0;

protected:
    ISecretBindings() = default;
    ISecretBindings(const ISecretBindings&) = default;
    ISecretBindings& operator=(const ISecretBindings&) = default;
};

}  // namespace wrenhold::core
