// The monitor page's heartbeat and agent lines: the calls a scheduled job makes to a heartbeat, the
// lines that install the agent of a host, and the agent tokens made here.
#include "app/Services/OndrelServices.h"
#include "app/ViewModels/AgentLines.h"
#include "app/ViewModels/MonitorViewModel.h"
#include "common/Async/DetachedTask.h"
#include "common/Async/RuntimeBridge.h"
#include "common/Clipboard/ClipboardWriter.h"
#include "common/Commands/AsyncCommand.h"
#include "common/Errors/ErrorText.h"
#include "core/UserException.h"
#include "core/crypto/Random.h"
#include "core/io/SmallFile.h"
#include "core/runtime/Async.h"
#include "core/runtime/OperationCanceledException.h"
#include "core/text/Text.h"
#include "engine/project/ListenerCertificate.h"

#include <cstddef>
#include <utility>

namespace wrenhold::desktop {

namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }
QString TextOrNull(const std::optional<std::string>& text) { return text ? Text(*text) : QString(); }

// The bytes of an agent token: 20 hexadecimal digits.
constexpr std::size_t TokenBytes = 10;

// A PEM certificate, even with its chain, is a few KiB; anything larger is not the listener's.
constexpr std::size_t MaxCertificateBytes = 64 * 1024;

// The reading is named and awaited apart from co_return: GCC 12 destroys temporaries of a capturing
// lambda or of `co_return co_await` twice.
boost::asio::awaitable<MonitorViewModel::FingerprintReading> ReadFingerprintAsync(core::Runtime& runtime,
                                                                                 std::string path) {
    auto read = [path = std::move(path)](const core::CancelToken& token) {
        return MonitorViewModel::FingerprintOf(path, token);
    };
    MonitorViewModel::FingerprintReading reading = co_await core::RunBlockingAsync(runtime, std::move(read), {});
    co_return reading;
}

}  // namespace

QString MonitorViewModel::HeartbeatAddress() const {
    return TextOrNull(ondrel::OndrelProject::HeartbeatAddress(project_, monitor_));
}

QString MonitorViewModel::ShellLine() const {
    const std::optional<std::string> address = ondrel::OndrelProject::HeartbeatAddress(project_, monitor_);
    if (!address || AgentLines::AddressProblem(project_.ListenerAddress())) return {};
    return Text(AgentLines::HeartbeatShellLine(*address));
}

QString MonitorViewModel::PowerShellLine() const {
    const std::optional<std::string> address = ondrel::OndrelProject::HeartbeatAddress(project_, monitor_);
    if (!address || AgentLines::AddressProblem(project_.ListenerAddress())) return {};
    return Text(AgentLines::HeartbeatPowerShellLine(*address));
}

QString MonitorViewModel::ListenerProblem() const {
    return Text(AgentLines::AddressProblem(project_.ListenerAddress()).value_or(std::string()));
}

QString MonitorViewModel::FailLine() const {
    const QString address = HeartbeatAddress();
    return address.isNull() ? QString()
                            : address + QStringLiteral("/fail, with what went wrong as the body or ?message=");
}

QString MonitorViewModel::ListenerAddress() const { return Text(project_.ListenerAddress()); }

QString MonitorViewModel::AgentAddress() const {
    return TextOrNull(ondrel::OndrelProject::AgentAddress(project_, monitor_));
}

QString MonitorViewModel::TokenHashText() const {
    return monitor_.TokenHash
               ? Text(*monitor_.TokenHash)
               : QStringLiteral("None yet. Make a token and put its hash in the project file as tokenHash.");
}

MonitorViewModel::FingerprintReading MonitorViewModel::FingerprintOf(const std::string& path,
                                                                    const core::CancelToken& token) {
    try {
        const std::optional<std::string> pem = core::ReadSmallFile(path, MaxCertificateBytes, token);
        if (!pem) {
            throw core::UserException(
                "it is not a regular file of at most 64 KiB, as a PEM certificate is. Give the project the listener's "
                "certificate file.");
        }
        return {ondrel::ListenerCertificate::FingerprintOfPem(*pem), std::nullopt};
    } catch (const core::OperationCanceledException&) {
        throw;
    } catch (const std::exception& failure) {
        // An unreadable certificate never stops the page: the lines go without a fingerprint.
        return {std::nullopt, "The listener certificate " + path + " could not be read: " + ErrorText::Short(failure)};
    }
}

HostInstall MonitorViewModel::InstallOf(std::string listenerAddress, FingerprintReading fingerprint) {
    HostInstall install{.ListenerAddress = std::move(listenerAddress)};
    std::tie(install.Fingerprint, install.FingerprintProblem) = std::move(fingerprint);
    AgentLines::FillInstallLines(install);
    return install;
}

QCoro::Task<HostInstall> MonitorViewModel::InstallOfAsync(QObject& receiver, core::Runtime& runtime,
                                                          std::string listenerAddress,
                                                          std::optional<std::string> certificatePath) {
    // A listener without a certificate serves plain http: there is no file to read.
    if (!certificatePath) co_return InstallOf(std::move(listenerAddress), {});
    FingerprintReading fingerprint =
        co_await RunOnRuntimeAsync(receiver, runtime, ReadFingerprintAsync(runtime, std::move(*certificatePath)), {});
    co_return InstallOf(std::move(listenerAddress), std::move(fingerprint));
}

void MonitorViewModel::ShowAgent() {
    if (!IsHost()) {
        Change(fingerprint_, QString(), &MonitorViewModel::fingerprintChanged,
               {QStringLiteral("fingerprint"), QStringLiteral("hasFingerprint")});
        return;
    }
    if (!hasReports_) {
        SetReportsNote(HasStore() ? QStringLiteral("No reports read yet. Read again reads them from the history store.")
                                  : QStringLiteral("The reports need the history store."));
    }
    RunDetached(ReadAgentAsync(++agentReads_), "Reading the listener certificate");
}

QCoro::Task<> MonitorViewModel::ReadAgentAsync(std::size_t read) {
    // The certificate is read again on every show, so that a new one shows at once. The bridge resumes
    // this only while the page lives.
    HostInstall install = co_await InstallOfAsync(*this, services_.Runtime(), project_.ListenerAddress(),
                                                  project_.Settings.CertificatePath);
    // The reading of an older show that ends after a newer one shows nothing.
    if (read != agentReads_) co_return;
    ShowInstall(std::move(install));
}

void MonitorViewModel::ShowInstall(HostInstall install) {
    Change(fingerprint_, TextOrNull(install.Fingerprint), &MonitorViewModel::fingerprintChanged,
           {QStringLiteral("fingerprint"), QStringLiteral("hasFingerprint")});
    QString note;
    if (install.AddressProblem) {
        note = Text(*install.AddressProblem);
    } else if (install.FingerprintProblem) {
        note = Text(*install.FingerprintProblem);
    } else if (install.Fingerprint) {
        note =
            QStringLiteral("The listener serves https with its certificate. The agent trusts it by this fingerprint.");
    } else {
        note = QStringLiteral(
            "The listener serves plain http, so the agent needs no fingerprint. Give the project a certificate to "
            "serve https.");
    }
    Change(fingerprintNote_, std::move(note), &MonitorViewModel::fingerprintNoteChanged,
           {QStringLiteral("fingerprintNote")});
    Change(windowsInstallLine_, Text(install.WindowsLine), &MonitorViewModel::windowsInstallLineChanged,
           {QStringLiteral("windowsInstallLine")});
    Change(linuxInstallLine_, Text(install.LinuxLine), &MonitorViewModel::linuxInstallLineChanged,
           {QStringLiteral("linuxInstallLine")});
    Change(commandInstallLine_, Text(install.CommandLine), &MonitorViewModel::commandInstallLineChanged,
           {QStringLiteral("commandInstallLine")});
    install_ = std::move(install);
}

AsyncCommand* MonitorViewModel::CopyLineCommand() {
    if (!copyLineCommand_) {
        copyLineCommand_ = std::make_unique<AsyncCommand>(
            AsyncCommand::ParameterAction([this](const QVariant& line) { return CopyLineAsync(line.toString()); }),
            [this](const std::exception_ptr& failure) { ShowFailure(failure); });
    }
    return copyLineCommand_.get();
}

AsyncCommand* MonitorViewModel::MakeTokenCommand() {
    if (!makeTokenCommand_) makeTokenCommand_ = MakeCommand([this] { return MakeTokenAsync(); });
    return makeTokenCommand_.get();
}

AsyncCommand* MonitorViewModel::CopyAddressCommand() {
    if (!copyAddressCommand_) copyAddressCommand_ = MakeCommand([this] { return CopyAddressAsync(); });
    return copyAddressCommand_.get();
}

QCoro::Task<> MonitorViewModel::MakeTokenAsync() {
    const std::string token = core::RandomHex(TokenBytes);
    const std::string hash = ondrel::OndrelProject::TokenHash(token);
    // A clipboard that refuses the token fails the command before the hash is shown.
    ClipboardWriter::SetText(token);
    Change(madeTokenHash_, Text(hash), &MonitorViewModel::madeTokenHashChanged,
           {QStringLiteral("madeTokenHash"), QStringLiteral("hasMadeToken")});
    SetMessage(
        Text("Copied a new token to the clipboard. Give it to the agent only, when the install line asks for "
             "it, and put its hash in the project file as tokenHash: " +
             hash + ". Wrenhold keeps the token nowhere."));
    co_return;
}

QCoro::Task<> MonitorViewModel::CopyLineAsync(QString line) {
    if (line.trimmed().isEmpty()) co_return;
    ClipboardWriter::SetText(line.toStdString());
    SetMessage(QStringLiteral(
        "Copied the install line. Run it on the host; it asks for the token, which never goes on a command line."));
}

QCoro::Task<> MonitorViewModel::CopyAddressAsync() {
    const QString line = ShellLine();
    if (line.isNull()) co_return;
    ClipboardWriter::SetText(line.toStdString());
    SetMessage(QStringLiteral("Copied the line that calls the heartbeat. Add it to the end of the script or job."));
}

}  // namespace wrenhold::desktop
