#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/secrets/ISecretStore.h"
#include "core/secrets/SecretScope.h"
#include "engine/project/OndrelMonitor.h"

namespace wrenhold::ondrel {

// A private key saved for a monitor: the key file's text and its pass phrase, when one is saved.
struct SavedPrivateKey {
    std::string KeyText;
    std::optional<std::string> Passphrase;

    friend bool operator==(const SavedPrivateKey&, const SavedPrivateKey&) = default;
};

// The secrets a monitor signs in with (its password or SNMP community, the SNMP v3 privacy
// password, an SFTP private key and its pass phrase), kept in the secret store under names made
// from the monitor's name, trimmed and lower-cased, so that names differing only in case or
// surrounding space share them. Holds the store only, never a copy of a secret; safe to use from
// any thread, as the store serialises its operations. What the store reports passes through: a
// store that cannot be reached reads as nothing saved and removes nothing, and a save fails with
// SecureStoreUnavailableException.
//
// Made with a scope (as the desktop's probers are), a secret is read for use only when the scope's
// record has it for the scope's project and the monitor's Destination, and a save records it for
// them; otherwise the read throws OndrelException naming the monitor, and nothing is given.
class OndrelSecrets {
public:
    // The store and the scope's record must outlive this object.
    explicit OndrelSecrets(core::ISecretStore& store, core::SecretScope scope = {}) noexcept
        : store_(store), scope_(std::move(scope)) {}

    // The same store, read and saved for the scope.
    [[nodiscard]] OndrelSecrets ScopedTo(core::SecretScope scope) const noexcept {
        return OndrelSecrets(store_, std::move(scope));
    }

    // Where the monitor's secrets go: a url monitor's host and port (the scheme's when it names
    // none), any other monitor's address and port.
    [[nodiscard]] static std::string Destination(const OndrelMonitor& monitor);

    // The secret names of a monitor: its password, SNMP v3 privacy password, private key and
    // the key's pass phrase.
    [[nodiscard]] static std::string Key(std::string_view monitorName);
    [[nodiscard]] static std::string PrivacyKey(std::string_view monitorName);
    [[nodiscard]] static std::string PrivateKeyKey(std::string_view monitorName);
    [[nodiscard]] static std::string PassphraseKey(std::string_view monitorName);

    [[nodiscard]] std::optional<std::string> Get(const OndrelMonitor& monitor) const;

    // Saves the password of a monitor that signs in as a user, or an SNMP monitor's password or
    // community. Throws OndrelException for an absent or empty password and for a monitor that
    // signs in as nobody.
    void Set(const OndrelMonitor& monitor, std::optional<std::string_view> password) const;

    // No operation of this program saves the privacy password; it is only read.
    [[nodiscard]] std::optional<std::string> GetPrivacy(const OndrelMonitor& monitor) const;

    // Nothing when no key is saved. Throws OndrelException when the saved key is damaged.
    [[nodiscard]] std::optional<SavedPrivateKey> GetPrivateKey(const OndrelMonitor& monitor) const;

    // Saves the private key of an ftp monitor that signs in to SFTP with a key, after checking
    // that the key reads with the pass phrase (an empty one counts as none); a save without a
    // pass phrase forgets any saved one. Throws OndrelException, saving nothing, for any other
    // monitor and for a key that does not read.
    void SetPrivateKey(const OndrelMonitor& monitor, std::string_view keyText,
                       std::optional<std::string_view> passphrase) const;

    // Removes all four secrets of the monitor; true when any was saved. What the scope's record
    // holds for them stays: a secret saved again by a program that keeps no record still goes only
    // where it went before.
    bool Forget(std::string_view monitorName) const;

    // The sentence a check shows when the monitor's password or key is missing, ending with the
    // command line that saves it. The project (the project file's name) and the service name are
    // optional. The service and the project stand bare and the monitor's name between double
    // quotes; a value that a POSIX shell would not take as it is there goes in single quotes
    // instead, so a name can never run anything when the line is pasted into one.
    [[nodiscard]] static std::string Hint(const OndrelMonitor& monitor, const std::optional<std::string>& project,
                                          const std::optional<std::string>& service);

private:
    // Throws unless the scope lets the secret saved under `name` go where the monitor's go.
    void Check(const OndrelMonitor& monitor, const std::string& name, std::string_view secret,
               std::string_view toUseIt) const;

    core::ISecretStore& store_;
    core::SecretScope scope_;
};

}  // namespace wrenhold::ondrel
