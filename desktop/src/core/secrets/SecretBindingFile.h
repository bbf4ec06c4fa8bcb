#pragma once

#include "core/secrets/ISecretBindings.h"

#include <cstddef>
#include <filesystem>
#include <mutex>

namespace wrenhold::core {

// The record of what each saved secret is for, kept in a JSON file of its own (the desktop keeps it
// beside its other files in the per-user data folder): an object whose member names are secret
// names and whose values hold the "project" and "destination" the secret is for. No secret is ever
// written to it.
//
// Each call reads the file again, so that programs sharing it see each other's records; a change is
// written whole to a new file that replaces the old one in one step, readable by its owner only. A
// file that is not there records nothing yet. A file that cannot be read (not a regular file, larger
// than MaxBytes, not such an object) is never taken for an empty record nor written over: every call
// fails until the user moves it away, so that no secret goes anywhere while its record is unknown.
class SecretBindingFile final : public ISecretBindings {
public:
    static constexpr std::string_view FileName = "secret-bindings.json";
    static constexpr std::size_t MaxBytes = 1024 * 1024;

    explicit SecretBindingFile(std::filesystem::path path);

    [[nodiscard]] bool Allows(std::string_view name, const SecretUse& use, const CancelToken& token) override;
    SecretUses Replace(const SecretUses& uses, const CancelToken& token) override;

private:
    using Record = std::map<std::string, SecretUse, std::less<>>;

    [[nodiscard]] Record Load(const CancelToken& token) const;
    void Write(const Record& record, const CancelToken& token) const;

    std::filesystem::path path_;
    // One change at a time within the process: each reads, changes and writes the whole file.
    std::mutex mutex_;
};

}  // namespace wrenhold::core
