// The monitor page's heartbeat and agent lines: the calls a scheduled job makes to a heartbeat, the
// lines that install the agent of a host, and the agent tokens made here.
#include "app/ViewModels/AgentLines.h"
#include "app/ViewModels/MonitorViewModel.h"
#include "common/Clipboard/ClipboardWriter.h"
#include "common/Commands/AsyncCommand.h"
#include "common/Errors/ErrorText.h"
#include "core/crypto/Random.h"
#include "core/io/FileIo.h"
#include "core/text/Text.h"
#include "engine/project/ListenerCertificate.h"

#include <utility>

namespace wrenhold::desktop {

namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }
QString TextOrNull(const std::optional<std::string>& text) { return text ? Text(*text) : QString(); }

// The bytes of an agent token: 20 hexadecimal digits.
constexpr std::size_t TokenBytes = 10;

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

std::pair<std::optional<std::string>, std::optional<std::string>> MonitorViewModel::FingerprintOf(
    const ondrel::OndrelProject& project) {
    const std::optional<std::string>& path = project.Settings.CertificatePath;
    if (!path) return {std::nullopt, std::nullopt};
    try {
        return {ondrel::ListenerCertificate::FingerprintOfPem(core::ReadFileBytes(*path)), std::nullopt};
    } catch (const std::exception& failure) {
        // An unreadable certificate never stops the page: the lines go without a fingerprint.
        return {std::nullopt, "The listener certificate " + *path + " could not be read: " + ErrorText::Short(failure)};
    }
}

HostInstall MonitorViewModel::InstallOf(const ondrel::OndrelProject& project) {
    HostInstall install{.ListenerAddress = project.ListenerAddress()};
    std::tie(install.Fingerprint, install.FingerprintProblem) = FingerprintOf(project);
    AgentLines::FillInstallLines(install);
    return install;
}

void MonitorViewModel::ShowAgent() {
    if (!IsHost()) {
        Change(fingerprint_, QString(), &MonitorViewModel::fingerprintChanged,
               {QStringLiteral("fingerprint"), QStringLiteral("hasFingerprint")});
        return;
    }
    const HostInstall install = InstallOf(project_);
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
    if (!hasReports_) {
        SetReportsNote(HasStore() ? QStringLiteral("No reports read yet. Read again reads them from the history store.")
                                  : QStringLiteral("The reports need the history store."));
    }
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
