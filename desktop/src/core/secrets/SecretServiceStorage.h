#pragma once

#include "core/runtime/CancelToken.h"
#include "core/secrets/ISecretStorage.h"

#include <optional>
#include <string>
#include <string_view>

namespace wrenhold::core {

// The blob kept as one item of the freedesktop Secret Service (gnome-keyring, KeePassXC and the
// like) through libsecret: written to the "default" collection, found by its schema and
// attributes in whichever collection holds it. The service encrypts it; nothing is ever written
// elsewhere. A missing session bus or keyring, and an item in a keyring that stays locked, are
// thrown as std::runtime_error with the service's own words. Each step hands its token to every
// libsecret call as a GCancellable, so a cancelled token ends a call that waits for an answer.
class SecretServiceStorage final : public ISecretStorage {
public:
    static constexpr std::string_view SchemaName = "com.wrenhold.secrets";
    static constexpr std::string_view Collection = "default";
    static constexpr std::string_view Label = "Wrenhold saved secrets";
    static constexpr std::string_view ProductAttribute = "Product";
    static constexpr std::string_view ProductValue = "Wrenhold";
    static constexpr std::string_view KindAttribute = "Kind";
    static constexpr std::string_view KindValue = "Saved secrets";

    [[nodiscard]] std::optional<std::string> Read(const CancelToken& token) override;
    void Write(std::string_view blob, const CancelToken& token) override;
    void Clear(const CancelToken& token) override;
};

}  // namespace wrenhold::core
