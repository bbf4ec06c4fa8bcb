#pragma once

#include "core/runtime/CancelToken.h"
#include "core/secrets/ISecretStorage.h"
#include "core/secrets/ISecretStore.h"
#include "core/secrets/SecretStoreLock.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace wrenhold::core {

// The secret store over the operating system's protected storage: one JSON object that maps names
// to secrets, kept as a single protected blob per user. Every operation reads the whole blob,
// changes one entry and writes the whole blob back; nothing is cached, because another process or
// another store object may change the blob in between.
//
// Every store object of the process over the same data folder shares one lock, and a change also
// holds the lock file "secrets.lock" in the data folder, so no two read-change-writes ever cross,
// whichever process or object runs them.
//
// Each operation ends within its time limit: it waits for the lock, for the lock file and for the
// storage's answers only until then, so that a keyring that does not answer never holds the lock,
// or the thread that called, for longer. A limit that runs out is a failure of the storage whose
// message says that the keyring did not answer.
//
// A failure of the storage reads as "nothing saved" for Get and as false for Remove; Set throws
// SecureStoreUnavailableException with the failure inside. A blob that cannot be read is never
// overwritten, because Set reads before it writes. Running out of memory, a mistake of the program
// (std::logic_error) and the caller's cancellation (OperationCanceledException) are no failures of
// the storage: they pass through every operation unchanged. Safe to call from any thread.
class OsSecretStore final : public ISecretStore {
public:
    using StorageFactory = std::function<std::unique_ptr<ISecretStorage>()>;

    static constexpr std::string_view LockFileName = "secrets.lock";
    static constexpr std::chrono::milliseconds DefaultTimeLimit{5000};
    static constexpr std::string_view NoAnswerMessage =
        "The system keyring did not answer in time. Unlock it, or start it if it is not running (such as "
        "gnome-keyring), then try again.";

    // Over the Secret Service, with its lock file in the data folder.
    explicit OsSecretStore(std::filesystem::path dataFolder);

    // Over the storage that `makeStorage` makes on the first operation (once per object), with
    // the given patience for the lock file and time limit for each operation.
    OsSecretStore(std::filesystem::path dataFolder, StorageFactory makeStorage, LockRetry retry = {},
                  std::chrono::milliseconds timeLimit = DefaultTimeLimit);

    ~OsSecretStore() override;
    OsSecretStore(const OsSecretStore&) = delete;
    OsSecretStore& operator=(const OsSecretStore&) = delete;

    [[nodiscard]] std::optional<std::string> Get(std::string_view name, const CancelToken& token = {}) override;

    // Throws std::invalid_argument when the name or the secret is not UTF-8 text (it could not be
    // read back), and SecureStoreUnavailableException when the storage fails.
    void Set(std::string_view name, std::string_view secret, const CancelToken& token = {}) override;

    bool Remove(std::string_view name, const CancelToken& token = {}) override;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace wrenhold::core
