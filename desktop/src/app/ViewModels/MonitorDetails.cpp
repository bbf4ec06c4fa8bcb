// The monitor page's last section: the monitor's settings in words, one row each, and whether the
// password or private key it signs in with is saved on this computer.
#include "app/Services/IOndrelWindows.h"
#include "app/Services/OndrelServices.h"
#include "app/ViewModels/MonitorViewModel.h"
#include "app/Views/OndrelWords.h"
#include "common/Async/RuntimeBridge.h"
#include "common/Commands/AsyncCommand.h"
#include "common/Dialogs/IDialogService.h"
#include "core/UserException.h"
#include "core/io/SmallFile.h"
#include "core/net/IpAddress.h"
#include "core/runtime/Async.h"
#include "core/text/Text.h"
#include "engine/probes/blacklist/Blacklists.h"
#include "engine/probes/ssh/SftpSession.h"
#include "engine/project/OndrelSecrets.h"
#include "monitor/HealthRules.h"

#include <QLocale>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace wrenhold::desktop {

namespace {

using ondrel::OndrelKind;
using Rows = std::vector<DetailRowViewModel>;

QString Text(const std::string& text) { return QString::fromStdString(text); }

// Private keys are a few KiB at most; anything larger is not one.
constexpr std::size_t MaxKeyFileBytes = 64 * 1024;

// The bytes of the picked key file, or the sentence for the page's error line when it cannot be one.
// Blocking: runs on the runtime's pool.
std::string ReadKeyFile(const std::filesystem::path& path, const core::CancelToken& token) {
    std::optional<std::string> bytes;
    try {
        bytes = core::ReadSmallFile(path, MaxKeyFileBytes, token);
    } catch (const std::filesystem::filesystem_error& failure) {
        throw core::UserException("The key file " + path.string() + " could not be read: " + failure.code().message() +
                                      ". Pick the key file again.",
                                  std::current_exception());
    }
    if (!bytes) {
        throw core::UserException(path.string() +
                                  " is not a private key. Pick a file of at most 64 KiB, such as id_ed25519 in your "
                                  ".ssh folder.");
    }
    return std::move(*bytes);
}

// The job is named and awaited apart from co_return: GCC 12 destroys temporaries of a capturing
// lambda or of `co_return co_await` twice.
boost::asio::awaitable<std::string> ReadKeyFileAsync(core::Runtime& runtime, std::filesystem::path path) {
    auto read = [path = std::move(path)](const core::CancelToken& token) { return ReadKeyFile(path, token); };
    std::string key = co_await core::RunBlockingAsync(runtime, std::move(read), {});
    co_return key;
}

void Add(Rows& rows, const char* name, const std::string& value) {
    rows.push_back({QString::fromLatin1(name), Text(value)});
}

std::string Joined(const ondrel::SharedList<std::string>& items, const std::string& none) {
    if (items.empty()) return none;
    std::string joined;
    for (const std::string& item : items) joined += (joined.empty() ? "" : ", ") + item;
    return joined;
}

// A number as the invariant culture writes it: with group separators and at most `decimals` places.
std::string Invariant(double value, int decimals) {
    QLocale invariant(QLocale::c());
    invariant.setNumberOptions(QLocale::DefaultNumberOptions);
    QString text = invariant.toString(value, 'f', decimals);
    if (decimals > 0 && text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0'))) text.chop(1);
        if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    }
    return text.toStdString();
}

// "warning at 1,000 waiting, critical at 5,000 dead letters": the set ones of the limits.
std::string Limits(std::initializer_list<std::tuple<const char*, std::optional<double>, const char*>> limits) {
    std::string joined;
    for (const auto& [level, limit, unit] : limits) {
        if (!limit) continue;
        joined += (joined.empty() ? "" : ", ") + std::string(level) + " at " + Invariant(*limit, 0) + " " + unit;
    }
    return joined;
}

std::string SecurityName(ondrel::OndrelSecurity security) {
    switch (security) {
        case ondrel::OndrelSecurity::Tls:
            return "Tls";
        case ondrel::OndrelSecurity::StartTls:
            return "StartTls";
        case ondrel::OndrelSecurity::None:
            return "None";
        case ondrel::OndrelSecurity::Auto:
            break;
    }
    return "Auto";
}

std::string AuthName(ondrel::SnmpAuth auth) {
    switch (auth) {
        case ondrel::SnmpAuth::Md5:
            return "MD5";
        case ondrel::SnmpAuth::Sha:
            return "SHA";
        case ondrel::SnmpAuth::Sha256:
            return "SHA256";
        case ondrel::SnmpAuth::Sha384:
            return "SHA384";
        case ondrel::SnmpAuth::Sha512:
            return "SHA512";
        case ondrel::SnmpAuth::None:
            break;
    }
    return "NONE";
}

std::string PrivacyName(ondrel::SnmpPrivacy privacy) {
    switch (privacy) {
        case ondrel::SnmpPrivacy::Des:
            return "DES";
        case ondrel::SnmpPrivacy::Aes:
            return "AES";
        case ondrel::SnmpPrivacy::None:
            break;
    }
    return "NONE";
}

bool SlowCounts(OndrelKind kind) {
    switch (kind) {
        case OndrelKind::Url:
        case OndrelKind::Ping:
        case OndrelKind::Port:
        case OndrelKind::Dns:
        case OndrelKind::Mail:
        case OndrelKind::Ftp:
        case OndrelKind::Snmp:
        case OndrelKind::Azure:
        case OndrelKind::Aws:
            return true;
        default:
            return false;
    }
}

std::string Grace(const ondrel::OndrelMonitor& monitor) {
    return monitor::HealthRules::Plural(monitor.GraceMinutes, "minute");
}

std::string QueueLimits(const ondrel::OndrelMonitor& m) {
    return Limits({{"warning", m.DepthWarning, "waiting"},
                   {"critical", m.DepthCritical, "waiting"},
                   {"warning", m.DeadLetterWarning, "dead letters"},
                   {"critical", m.DeadLetterCritical, "dead letters"}});
}

void AddKindRows(Rows& rows, const ondrel::OndrelMonitor& m) {
    const std::string resolver = m.Resolver.value_or("The system's");
    switch (m.Kind) {
        case OndrelKind::Url:
            Add(rows, "Method", m.Method);
            Add(rows, "Status expected", m.Status ? std::to_string(*m.Status) : "Any 2xx");
            Add(rows, "Keyword",
                !m.Keyword ? "None"
                           : (m.KeywordAbsent ? "Must not be on the page: " : "Must be on the page: ") + *m.Keyword);
            Add(rows, "Redirects", m.FollowRedirects ? "Followed" : "Not followed");
            break;
        case OndrelKind::Certificate:
        case OndrelKind::Domain:
            Add(rows, "Expiry warning",
                monitor::HealthRules::Plural(m.WarningDays, "day") + " left, critical at " +
                    monitor::HealthRules::Plural(m.CriticalDays, "day"));
            break;
        case OndrelKind::Ping:
            Add(rows, "Pings sent", std::to_string(m.Count));
            break;
        case OndrelKind::Port:
            Add(rows, "Must answer with", m.Expect.value_or("Anything"));
            break;
        case OndrelKind::Dns:
            Add(rows, "Record", m.RecordType + (m.Expected ? ", must hold " + *m.Expected : std::string()));
            Add(rows, "Resolver", resolver);
            break;
        case OndrelKind::Mail:
            Add(rows, "Security", SecurityName(m.Security));
            Add(rows, "Accepts mail for", m.To.value_or("Not checked"));
            break;
        case OndrelKind::Ftp:
            Add(rows, "Security", SecurityName(m.Security));
            Add(rows, "Lists", m.Path.value_or("The sign-in folder"));
            break;
        case OndrelKind::Heartbeat:
            Add(rows, "Due", m.Schedule ? m.Schedule->Words : std::string());
            Add(rows, "Grace", Grace(m));
            Add(rows, "Time zone", m.TimeZone.value_or("This machine's"));
            break;
        case OndrelKind::Host:
            Add(rows, "Reports", "every minute, through the Wrenhold Ondrel agent");
            Add(rows, "Grace", Grace(m));
            Add(rows, "CPU",
                "warning at " + std::to_string(m.CpuWarning) + "%, critical at " + std::to_string(m.CpuCritical) + "%");
            Add(rows, "Memory",
                "warning at " + std::to_string(m.MemoryWarning) + "%, critical at " + std::to_string(m.MemoryCritical) +
                    "%");
            Add(rows, "Disk",
                "warning under " + std::to_string(m.DiskWarning) + "% free, critical under " +
                    std::to_string(m.DiskCritical) + "%");
            Add(rows, "Services", Joined(m.Services, "None"));
            Add(rows, "Processes", Joined(m.Processes, "None"));
            Add(rows, "Token hash", m.TokenHash.value_or("None yet"));
            break;
        case OndrelKind::Blacklist:
            Add(rows, "Lists",
                Joined(m.Lists, "The " + std::to_string(ondrel::Blacklists::All().size()) + " curated lists"));
            Add(rows, "Resolver", resolver);
            if (!core::IsIpAddress(m.Address)) {
                std::string records = "Not judged";
                if (m.MailRecords) {
                    records = "MX, SPF and DMARC";
                    if (!m.DkimSelectors.empty()) records += ", and DKIM for " + Joined(m.DkimSelectors, "");
                }
                Add(rows, "Mail records", records);
            }
            break;
        case OndrelKind::Snmp: {
            std::string security = "v2c with the community saved, or vintor";
            if (m.SnmpV3) {
                security = "v3, " + (m.Auth != ondrel::SnmpAuth::None ? "signed with " + AuthName(m.Auth)
                                                                      : std::string("unsigned"));
                if (m.Privacy != ondrel::SnmpPrivacy::None) security += ", private with " + PrivacyName(m.Privacy);
            }
            Add(rows, "Security", security);
            Add(rows, "Interfaces", Joined(m.Interfaces, "None named"));
            for (const ondrel::DeviceValue& value : m.Values) {
                std::string limits;
                for (const auto& [level, limit] :
                     {std::pair{"warning ", value.Warning}, {"critical ", value.Critical}}) {
                    if (!limit) continue;
                    limits += ", " + std::string(level) + (value.Below ? "under" : "over") + " " + Invariant(*limit, 2);
                }
                rows.push_back({Text(value.Name), Text(value.Oid + limits)});
            }
            break;
        }
        case OndrelKind::Azure: {
            Add(rows, "Resource", m.Address);
            Add(rows, "Signs in",
                m.SignIn == ondrel::AzureSignIn::ManagedIdentity
                    ? "as a managed identity" +
                          (m.ClientId ? ", " + *m.ClientId : std::string(", the system-assigned one"))
                    : std::string("as you, signed in to Wrenhold"));
            const std::string queue = QueueLimits(m);
            if (!queue.empty()) Add(rows, "Queue limits", queue);
            break;
        }
        case OndrelKind::Aws: {
            Add(rows, "Resource", m.Address);
            Add(rows, "Signs in",
                m.AwsSignIn == ondrel::AwsSignIn::InstanceRole
                    ? std::string("with the role of the machine it runs on")
                    : "as you, with the AWS CLI" + (m.Profile ? " profile " + *m.Profile : std::string()));
            const std::string queue = QueueLimits(m);
            if (!queue.empty()) Add(rows, "Queue limits", queue);
            const std::string errors = Limits(
                {{"warning", m.ErrorsWarning, "errors an hour"}, {"critical", m.ErrorsCritical, "errors an hour"}});
            if (!errors.empty()) Add(rows, "Error limits", errors);
            break;
        }
    }
}

}  // namespace

std::vector<DetailRowViewModel> MonitorViewModel::DetailsOf(const ondrel::OndrelMonitor& monitor,
                                                            const ondrel::OndrelProject& project) {
    Rows rows;
    Add(rows, "Kind", OndrelWords::Kind(monitor.Kind));
    Add(rows, "Watches", OndrelWords::Where(monitor));
    Add(rows, "Group", monitor.Group.value_or("None"));
    Add(rows, "Checked", OndrelWords::Every(monitor, project.Settings));
    Add(rows, "Timeout", monitor::HealthRules::Plural(monitor.TimeoutSeconds, "second"));
    if (SlowCounts(monitor.Kind)) {
        Add(rows, "Slow past", monitor.SlowMs < 1 ? "Never" : ondrel::OndrelCheck::Milliseconds(monitor.SlowMs));
    }
    AddKindRows(rows, monitor);
    if (monitor.User) Add(rows, "Signs in as", *monitor.User);
    if (monitor.TrustCertificate) Add(rows, "Certificate", "Trusted without checking");
    return rows;
}

QCoro::Task<> MonitorViewModel::ReadPasswordSavedAsync(std::uint64_t read) {
    auto saved = [secrets = services_.OndrelSecrets(), monitor = monitor_](const core::CancelToken&) {
        try {
            return monitor.SshKey ? secrets.GetPrivateKey(monitor).has_value() : secrets.Get(monitor).has_value();
        } catch (const std::exception&) {
            // A secret store that cannot be read holds nothing this page can use.
            return false;
        }
    };
    core::Runtime& runtime = services_.Runtime();
    const bool found =
        co_await RunOnRuntimeAsync(*this, runtime, core::RunBlockingAsync(runtime, std::move(saved), {}), {});
    if (read == passwordReads_) SetPasswordSaved(found);
}

QString MonitorViewModel::PasswordText() const {
    if (!monitor_.User) return QStringLiteral("");
    const QString secret = monitor_.SshKey ? QStringLiteral("private key") : QStringLiteral("password");
    return QStringLiteral("The ") + secret + QStringLiteral(" for ") + Text(*monitor_.User) +
           (passwordSaved_ ? QStringLiteral(" is saved for you.")
                           : QStringLiteral(" is not saved. Save it to check the monitor here."));
}

void MonitorViewModel::SetPasswordSaved(bool saved) {
    Change(passwordSaved_, saved, &MonitorViewModel::passwordSavedChanged,
           {QStringLiteral("passwordSaved"), QStringLiteral("passwordText")});
}

AsyncCommand* MonitorViewModel::SavePasswordCommand() {
    if (!savePasswordCommand_) {
        savePasswordCommand_ = MakeCommand([this] { return SavePasswordAsync(); }, [this] { return HasUser(); });
    }
    return savePasswordCommand_.get();
}

AsyncCommand* MonitorViewModel::ForgetPasswordCommand() {
    if (!forgetPasswordCommand_) {
        forgetPasswordCommand_ = MakeCommand([this] { return ForgetPasswordAsync(); }, [this] { return HasUser(); });
    }
    return forgetPasswordCommand_.get();
}

QCoro::Task<> MonitorViewModel::SavePasswordAsync() {
    if (!monitor_.User) co_return;
    if (monitor_.SshKey) {
        co_await SaveKeyAsync(monitor_);
        co_return;
    }
    const ondrel::OndrelMonitor monitor = monitor_;
    const std::optional<std::string> password = co_await services_.Windows().AskSecretAsync(
        "Password for " + *monitor.User + " on " + monitor.Name,
        "Wrenhold gives it to " + monitor.Host() +
            " only, and keeps it in the system's secure store, never in the project file or a log. An installed "
            "collector service keeps its own: save it there with wrenhold ondrel password --service.",
        {});
    if (!password) co_return;
    Work work = [this, monitor, password] { return SaveSecretAsync(monitor, *password, std::nullopt, std::nullopt); };
    co_await ChangeAsync(QStringLiteral("Saving the password"), std::move(work));
}

QCoro::Task<> MonitorViewModel::SaveKeyAsync(ondrel::OndrelMonitor monitor) {
    const std::optional<std::string> path = co_await services_.Windows().PickKeyFileAsync();
    if (!path) co_return;
    // The file is read off the Qt thread before the page turns busy; a file that cannot be a key ends
    // on the error line through the command's failure handler.
    core::Runtime& runtime = services_.Runtime();
    const std::string key = co_await RunOnRuntimeAsync(*this, runtime, ReadKeyFileAsync(runtime, *path), {});
    const std::string fileName = std::filesystem::path(*path).filename().string();
    std::optional<std::string> passphrase;
    if (ondrel::SftpSession::NeedsPassphrase(key)) {
        passphrase = co_await services_.Windows().AskSecretAsync(
            "Passphrase for " + fileName, "Wrenhold keeps it with the key, only in the system's secure store.", {});
        if (!passphrase) co_return;
    }
    Work work = [this, monitor, key, passphrase, fileName] {
        return SaveSecretAsync(monitor, key, passphrase, fileName);
    };
    co_await ChangeAsync(QStringLiteral("Saving the key"), std::move(work));
}

QCoro::Task<> MonitorViewModel::SaveSecretAsync(ondrel::OndrelMonitor monitor, std::string secret,
                                                std::optional<std::string> passphrase,
                                                std::optional<std::string> keyFile) {
    const QString who = Text(monitor.User.value_or(std::string())) + QStringLiteral(" on ") + Text(monitor.Name);
    // The keyring and the record of what the secret is for are written on the blocking pool: either
    // may wait for seconds.
    const bool key = keyFile.has_value();
    auto save = [secrets = services_.OndrelSecrets().ScopedTo(services_.SecretScopeFor(project_.Path)), monitor, key,
                 secret = std::move(secret), passphrase = std::move(passphrase)](const core::CancelToken&) {
        if (key) {
            secrets.SetPrivateKey(monitor, secret, passphrase);
        } else {
            secrets.Set(monitor, secret);
        }
    };
    core::Runtime& runtime = services_.Runtime();
    co_await RunOnRuntimeAsync(*this, runtime, core::RunBlockingAsync(runtime, std::move(save), {}), {});
    ++passwordReads_;  // a read started before the save may answer after it
    SetPasswordSaved(true);
    if (keyFile) {
        SetMessage(QStringLiteral("The private key for ") + who + QStringLiteral(" is saved for you, and ") +
                   Text(*keyFile) + QStringLiteral(" is left as it is."));
    } else {
        SetMessage(QStringLiteral("The password for ") + who + QStringLiteral(" is saved for you."));
    }
}

QCoro::Task<> MonitorViewModel::ForgetPasswordAsync() {
    if (!monitor_.User) co_return;
    const ondrel::OndrelMonitor monitor = monitor_;
    const QString who = Text(*monitor.User) + QStringLiteral(" on ") + Text(monitor.Name);
    const bool forget = co_await services_.Dialogs().ConfirmAsync(
        QStringLiteral("Forget the password for ") + who + QStringLiteral("?"),
        QStringLiteral(
            "Checks run here can not sign in until it is saved again. An installed collector service keeps its own."));
    if (!forget) co_return;
    Work work = [this, name = monitor.Name, who] { return ForgetSecretAsync(name, who); };
    co_await ChangeAsync(QStringLiteral("Forgetting the password"), std::move(work));
}

QCoro::Task<> MonitorViewModel::ForgetSecretAsync(std::string monitorName, QString who) {
    auto forget = [&secrets = services_.OndrelSecrets(), monitorName = std::move(monitorName)](const core::CancelToken&) {
        static_cast<void>(secrets.Forget(monitorName));
    };
    core::Runtime& runtime = services_.Runtime();
    co_await RunOnRuntimeAsync(*this, runtime, core::RunBlockingAsync(runtime, std::move(forget), {}), {});
    ++passwordReads_;  // a read started before the forget may answer after it
    SetPasswordSaved(false);
    SetMessage(QStringLiteral("Wrenhold no longer has the password for ") + who + QStringLiteral("."));
}

}  // namespace wrenhold::desktop
