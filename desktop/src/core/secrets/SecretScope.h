#pragma once

#include "core/runtime/CancelToken.h"
#include "core/secrets/ISecretBindings.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace wrenhold::core {

// The project a reader of saved secrets works for, and the record that its uses of them are checked
// against. A scope without a record allows every use: the collector and the command-line tool keep
// no such record, and read the same secrets as they always did.
struct SecretScope {
    // Must outlive every object that holds the scope.
    ISecretBindings* Bindings = nullptr;
    // The project file's full path.
    std::string Project;

    // Whether the named secret may go to `destination` for this project; SecretBindingException when
    // the record cannot tell.
    [[nodiscard]] bool Allows(std::string_view name, std::string destination, const CancelToken& token = {}) const;

    // Records that the named secrets are for `destination` in this project, then runs `save`, which
    // stores them. The record comes first, so that a secret is never stored while its record still
    // names another project; when `save` fails, the earlier records are put back and its failure
    // passes on.
    void Save(const std::vector<std::string>& names, std::string destination, const std::function<void()>& save,
              const CancelToken& token = {}) const;

    // A server as a destination: the host trimmed and lower-cased (an IPv6 address in brackets), a
    // colon and the port.
    [[nodiscard]] static std::string Destination(std::string_view host, std::int32_t port);
};

}  // namespace wrenhold::core
