#pragma once

#include "core/runtime/CancelToken.h"

#include <optional>
#include <string>
#include <string_view>

namespace wrenhold::core {

// The operating system's protected storage for the one blob that holds every saved secret of the
// user. The storage protects the blob itself; callers only ever hand it the whole blob. Every
// failure is thrown (a std::exception), never hidden: the secret store decides what a failure means.
// A step whose token is cancelled while it waits for the storage ends at once with
// OperationCanceledException carrying that token.
class ISecretStorage {
public:
    virtual ~ISecretStorage() = default;

    // The blob as it was last written, or nothing when none is kept.
    [[nodiscard]] virtual std::optional<std::string> Read(const CancelToken& token) = 0;

    // Replaces the blob.
    virtual void Write(std::string_view blob, const CancelToken& token) = 0;

    // Removes the blob, so that nothing is kept.
    virtual void Clear(const CancelToken& token) = 0;

protected:
    ISecretStorage() = default;
    ISecretStorage(const ISecretStorage&) = default;
    ISecretStorage& operator=(const ISecretStorage&) = default;
};

}  // namespace wrenhold::core
