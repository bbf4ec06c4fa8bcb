#include "engine/project/OndrelSecrets.h"

#include <span>

#include "core/text/Text.h"
#include "engine/probes/url/HttpAddress.h"
#include "engine/probes/ssh/KeyEncoding.h"
#include "engine/probes/ssh/SecretBytes.h"
#include "engine/probes/ssh/SftpSession.h"
#include "engine/probes/ssh/SshKeyException.h"
#include "engine/project/OndrelException.h"

namespace wrenhold::ondrel {
namespace {

constexpr std::string_view PasswordPrefix = "ondrel-password:";

// What a refusal of a secret saved for another project or server tells the user to do.
constexpr std::string_view SaveAgain = "save it again with Save password... to use it here.";

bool HasUser(const OndrelMonitor& monitor) { return !text::IsBlank(monitor.User); }

// Who signs in, for messages: the user, or the monitor itself when it signs in without one (an
// SNMP community).
const std::string& SignsInAs(const OndrelMonitor& monitor) { return HasUser(monitor) ? *monitor.User : monitor.Name; }

// The key file's text in standard base64 on one line, as it is saved.
SecretBytes Base64Of(std::string_view keyText) {
    const std::span<const unsigned char> raw(reinterpret_cast<const unsigned char*>(keyText.data()), keyText.size());
    SecretBytes encoded;
    // One line long enough for everything, whose closing line feed is dropped.
    AppendBase64Lines(encoded, raw, (raw.size() + 2) / 3 * 4);
    encoded.Shrink(encoded.Size() - 1);
    return encoded;
}

}  // namespace

std::string OndrelSecrets::Key(std::string_view monitorName) {
    return std::string(PasswordPrefix) + text::ToLower(text::Trim(monitorName));
}

std::string OndrelSecrets::PrivacyKey(std::string_view monitorName) { return Key(monitorName) + ":privacy"; }

std::string OndrelSecrets::PrivateKeyKey(std::string_view monitorName) { return Key(monitorName) + ":key"; }

std::string OndrelSecrets::PassphraseKey(std::string_view monitorName) { return Key(monitorName) + ":passphrase"; }

std::string OndrelSecrets::Destination(const OndrelMonitor& monitor) {
    if (monitor.Kind != OndrelKind::Url) return core::SecretScope::Destination(monitor.Address, monitor.Port);
    const HttpOrigin origin = HttpAddress::OriginOf(text::Trim(monitor.Address));
    return core::SecretScope::Destination(origin.Host, origin.Port);
}

void OndrelSecrets::Check(const OndrelMonitor& monitor, const std::string& name, std::string_view secret,
                          std::string_view toUseIt) const {
    if (scope_.Allows(name, Destination(monitor))) return;
    throw OndrelException("The " + std::string(secret) + " for " + monitor.Name +
                          " was saved for another project or server; " + std::string(toUseIt));
}

std::optional<std::string> OndrelSecrets::Get(const OndrelMonitor& monitor) const {
    const std::string name = Key(monitor.Name);
    std::optional<std::string> password = store_.Get(name);
    if (password) Check(monitor, name, "password", SaveAgain);
    return password;
}

void OndrelSecrets::Set(const OndrelMonitor& monitor, std::optional<std::string_view> password) const {
    if (!password || password->empty()) {
        throw OndrelException("Give the password for " + SignsInAs(monitor) + ".");
    }
    if (!HasUser(monitor) && monitor.Kind != OndrelKind::Snmp) {
        throw OndrelException(monitor.Name + " has no \"user\" to sign in as, so it needs no password.");
    }
    const std::string name = Key(monitor.Name);
    scope_.Save({name}, Destination(monitor), [&] { store_.Set(name, *password); });
}

std::optional<std::string> OndrelSecrets::GetPrivacy(const OndrelMonitor& monitor) const {
    const std::string name = PrivacyKey(monitor.Name);
    std::optional<std::string> privacy = store_.Get(name);
    // Only the command-line tool saves it, and that keeps no record: a monitor of another name starts
    // a record of its own on its first check.
    if (privacy) {
        Check(monitor, name, "privacy password",
              "give this monitor a name of its own and save its passwords with wrenhold ondrel password to use "
              "them here.");
    }
    return privacy;
}

std::optional<SavedPrivateKey> OndrelSecrets::GetPrivateKey(const OndrelMonitor& monitor) const {
    const std::string name = PrivateKeyKey(monitor.Name);
    const auto saved = store_.Get(name);
    if (!saved) {
        return std::nullopt;
    }
    Check(monitor, name, "private key", SaveAgain);
    SavedPrivateKey key;
    try {
        key.KeyText = std::string(DecodeBase64(*saved).Text());
    } catch (const SshKeyException&) {
        throw OndrelException("The private key saved for " + monitor.Name + " is damaged. Save the key again.",
                              std::current_exception());
    }
    key.Passphrase = store_.Get(PassphraseKey(monitor.Name));
    return key;
}

void OndrelSecrets::SetPrivateKey(const OndrelMonitor& monitor, std::string_view keyText,
                                  std::optional<std::string_view> passphrase) const {
    if (monitor.Kind != OndrelKind::Ftp || !monitor.SshKey) {
        throw OndrelException(monitor.Name +
                              " does not sign in with a key. Only an ftp monitor over sftp with \"signIn\": \"key\" "
                              "does.");
    }
    if (passphrase && passphrase->empty()) {
        passphrase.reset();
    }
    SftpSession::CheckKey(keyText, passphrase ? std::optional<std::string>(*passphrase) : std::nullopt);

    // The pass phrase goes with the key: it is read only once the key's record allowed the key.
    scope_.Save({PrivateKeyKey(monitor.Name)}, Destination(monitor), [&] {
        store_.Set(PrivateKeyKey(monitor.Name), Base64Of(keyText).Text());
        if (passphrase) {
            store_.Set(PassphraseKey(monitor.Name), *passphrase);
        } else {
            store_.Remove(PassphraseKey(monitor.Name));
        }
    });
}

bool OndrelSecrets::Forget(std::string_view monitorName) const {
    bool found = store_.Remove(PrivacyKey(monitorName));
    found = store_.Remove(PrivateKeyKey(monitorName)) || found;
    found = store_.Remove(PassphraseKey(monitorName)) || found;
    found = store_.Remove(Key(monitorName)) || found;
    return found;
}

std::string OndrelSecrets::Hint(const OndrelMonitor& monitor, const std::optional<std::string>& project,
                                const std::optional<std::string>& service) {
    std::string hint = "The ";
    hint += monitor.SshKey ? "private key" : "password";
    hint += " for " + SignsInAs(monitor) + " is not saved. Save it with: wrenhold ondrel password";
    if (service && !service->empty()) {
        hint += " --service " + text::ShellWordAs(text::ShellStyle::Bare, *service);
    }
    if (project && !project->empty()) {
        hint += " --project " + text::ShellWordAs(text::ShellStyle::Bare, *project);
    }
    hint += " --monitor " + text::ShellWordAs(text::ShellStyle::DoubleQuoted, monitor.Name);
    if (monitor.SshKey) {
        hint += " --key-file <file>";
    }
    return hint;
}

}  // namespace wrenhold::ondrel
