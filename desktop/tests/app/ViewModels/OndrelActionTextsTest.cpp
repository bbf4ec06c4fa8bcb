#include "app/ViewModels/OndrelActions.h"

#include "app/FixedCulture.h"
#include "app/Services/OndrelServices.h"
#include "app/Services/ServicesTesting.h"
#include "app/ViewModels/AlertRowViewModel.h"
#include "app/ViewModels/CheckRowViewModel.h"
#include "app/ViewModels/MonitorRowViewModel.h"
#include "app/ViewModels/MonitorViewModel.h"
#include "common/ViewModels/ObjectListModel.h"
#include "app/Views/OndrelWords.h"
#include "engine/project/HeartbeatSchedule.h"
#include "engine/store/OndrelFigure.h"
#include "qtsupport/EventLoop.h"
#include "support/ListenerCertificatePem.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <chrono>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// Texts read as text in the tests' failure reports.
static void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace wrenhold::desktop::testing {
namespace {

using namespace std::chrono;
using monitor::HealthState;
using ondrel::OndrelCheck;
using ondrel::OndrelKind;
using ondrel::OndrelMonitor;
using ondrel::OndrelProject;

const system_clock::time_point Now = sys_days{2026y / December / 17} + 9h;

monitor::WatchedServer StoreServer() {
    monitor::WatchedServer server;
    server.Name = "History store";
    server.SignIn = monitor::MonitorSignIn::Windows;
    server.Target = {.Server = "sql01",
                     .Database = "Ondrel",
                     .SignIn = sql::SqlSignIn::Windows,
                     .TrustServerCertificate = false,
                     .UserName = std::nullopt};
    return server;
}

OndrelMonitor Web(std::optional<std::string> group = std::nullopt) {
    return {.Name = "web", .Address = "https://shop.example.test/", .Group = std::move(group)};
}

OndrelMonitor Box() { return {.Name = "box", .Kind = OndrelKind::Host, .Address = "box.example.test"}; }

OndrelMonitor Beat() {
    return {.Name = "backup",
            .Kind = OndrelKind::Heartbeat,
            .Address = "every day at 02:00",
            .Schedule = ondrel::HeartbeatSchedule{.Interval = std::nullopt,
                                                  .Clock = std::nullopt,
                                                  .Words = "every day at 02:00",
                                                  .File = nullptr},
            .GraceMinutes = 30,
            .Token = "n1ghtly-backup"};
}

OndrelProject ProjectWith(std::optional<monitor::WatchedServer> store, std::vector<OndrelMonitor> monitors = {Web()}) {
    OndrelProject project;
    project.Path = "/srv/Shop.ondrel.json";
    project.Name = "Shop";
    project.Store = std::move(store);
    project.Monitors = std::move(monitors);
    return project;
}

OndrelCheck CheckAt(system_clock::time_point at, HealthState state, std::string summary,
                    std::optional<double> responseMs = std::nullopt) {
    return {.Monitor = Web(),
            .CheckedUtc = at,
            .State = state,
            .Up = state == HealthState::Ok,
            .Summary = std::move(summary),
            .ResponseMs = responseMs};
}

ondrel::StoredReport ReportAt(system_clock::time_point at, double cpu) {
    ondrel::HostReport report{.Host = "box-01",
                              .Os = "Debian 12",
                              .Agent = "1.4",
                              .OndrelSeconds = 90000,
                              .CpuPercent = cpu,
                              .MemoryUsedMb = 3072,
                              .MemoryTotalMb = 4096};
    return {.ReportId = 1, .ReportedUtc = at, .From = "10.0.0.5", .Report = std::move(report)};
}

QString Lines(std::initializer_list<const char*> lines) {
    QStringList joined;
    for (const char* line : lines) joined.append(QString::fromUtf8(line));
    return joined.join(QLatin1Char('\n'));
}

QString Local(system_clock::time_point at) { return QString::fromStdString(OndrelWords::Local(at)); }

// Holds the fixed culture in a base of its own: its time zone is set before the runtime starts its
// threads and put back once they have ended.
struct CultureFirst {
    wrenhold::testing::FixedCulture culture_{QLocale(QLocale::English, QLocale::UnitedStates)};
};

class OndrelActionTextsTest : public ::testing::Test, protected CultureFirst, protected ServicesFakes<> {
protected:
    OndrelServicesParts Parts() {
        OndrelServicesParts parts = CommonParts();
        parts.Account = [](core::CancelToken) -> QCoro::Task<std::shared_ptr<core::identity::ITokenCredential>> {
            ADD_FAILURE() << "The account was asked for a credential.";
            co_return std::shared_ptr<core::identity::ITokenCredential>();
        };
        parts.Clock = [] { return Now; };
        parts.ProbeOverride = [](const OndrelMonitor&, core::CancelToken) -> boost::asio::awaitable<OndrelCheck> {
            ADD_FAILURE() << "A monitor was checked.";
            co_return OndrelCheck{};
        };
        return parts;
    }

    std::unique_ptr<MonitorViewModel> Page(OndrelProject project, OndrelMonitor monitor) {
        return std::make_unique<MonitorViewModel>(
            hub_, std::move(project), std::move(monitor), [](const OndrelCheck&) {}, [] { return Now; });
    }

    // A list of monitor rows of the project, in the order given.
    static std::unique_ptr<ObjectListModel> RowsOf(const OndrelProject& project) {
        auto rows = std::make_unique<ObjectListModel>();
        for (const OndrelMonitor& monitor : project.Monitors) {
            rows->Append(std::make_unique<MonitorRowViewModel>(project, monitor));
        }
        return rows;
    }

    OndrelServices hub_{Parts()};
};

TEST_F(OndrelActionTextsTest, TheProjectTextNamesItsStoreAndJoinsItsRows) {
    struct Case {
        const char* Name;
        std::optional<monitor::WatchedServer> Store;
        std::vector<OndrelMonitor> Monitors;
        QString Expected;
    };
    const std::vector<Case> cases{
        {"no monitors and no store", std::nullopt, {}, "the project Shop, with no monitors yet"},
        {"no monitors and a store", StoreServer(), {}, "the project Shop, with no monitors yet"},
        {"a store and two monitors",
         StoreServer(),
         {Web(), Box()},
         "the project Shop, with its history in Ondrel on sql01: web (URL https://shop.example.test/): not checked "
         "yet, Not checked yet; box (host box.example.test, reports every minute, 10 minutes grace): not checked "
         "yet, Not checked yet"},
        {"no store",
         std::nullopt,
         {Web("Front")},
         "the project Shop, with no history store: web (URL https://shop.example.test/, Front): not checked yet, Not "
         "checked yet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const OndrelProject project = ProjectWith(c.Store, c.Monitors);
        EXPECT_EQ(OndrelActions::ProjectText(project, *RowsOf(project)), c.Expected);
    }
}

TEST_F(OndrelActionTextsTest, ARowLineLosesTrailingDotsAndAddsOnlyThePartsItHas) {
    struct Case {
        const char* Name;
        OndrelMonitor Monitor;
        std::optional<OndrelCheck> Check;
        std::optional<ondrel::OndrelFigure> Figure;
        QString Expected;
    };
    const std::vector<Case> cases{
        {"not checked", Web(), std::nullopt, std::nullopt,
         "web (URL https://shop.example.test/): not checked yet, Not checked yet"},
        {"three dots", Web(), CheckAt(Now - 2min, HealthState::Critical, "Timed out..."), std::nullopt,
         "web (URL https://shop.example.test/): down, Timed out, checked 2 minutes ago, 0 of 1 check up here"},
        {"a group and the store's figure", Web("Front"), CheckAt(Now, HealthState::Ok, "Answered 200 OK."),
         ondrel::OndrelFigure{.Checks = 200, .Up = 199, .Down = 1},
         "web (URL https://shop.example.test/, Front): fine, Answered 200 OK, checked just now, 99.5% up over 30 "
         "days"},
        {"a failed check, not counted", Web(), CheckAt(Now - 5min, HealthState::Failed, "The probe broke."),
         std::nullopt, "web (URL https://shop.example.test/): failed, The probe broke, checked 5 minutes ago"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        MonitorRowViewModel row(ProjectWith(std::nullopt, {c.Monitor}), c.Monitor);
        if (c.Check) row.Show(*c.Check, Now);
        if (c.Figure) row.ShowOndrel(*c.Figure);
        EXPECT_EQ(OndrelActions::MonitorRowLine(row), c.Expected);
    }
}

TEST_F(OndrelActionTextsTest, TheMonitorLineNamesKindTargetGroupScheduleAndState) {
    const auto plain = Page(ProjectWith(std::nullopt), Web());
    EXPECT_EQ(OndrelActions::MonitorLine(*plain).toStdString(),
              "the monitor web: URL https://shop.example.test/; checked every minute, 30 seconds timeout, slow past "
              "2,000 ms; not checked yet");

    const auto grouped = Page(ProjectWith(std::nullopt, {Web("Front")}), Web("Front"));
    grouped->ShowCheck(CheckAt(Now, HealthState::Warning, "Slow."));
    EXPECT_EQ(OndrelActions::MonitorLine(*grouped).toStdString(),
              "the monitor web: URL https://shop.example.test/, in Front; checked every minute, 30 seconds timeout, "
              "slow past 2,000 ms; warning");
}

TEST_F(OndrelActionTextsTest, TheMonitorTextListsSettingsLatestCheckAndOndrel) {
    OndrelCheck check = CheckAt(Now - 1min, HealthState::Ok, "Answered 200 OK.", 250);
    check.Details = ondrel::SharedList<ondrel::CheckDetail>{{.Name = "Status", .Value = "200 OK"}};
    const auto page = Page(ProjectWith(std::nullopt), Web());
    page->ShowCheck(check);

    const QString text = OndrelActions::MonitorText(*page);

    const QString expected =
        Lines({"Details of web:", "  Kind: URL", "  Watches: https://shop.example.test/", "  Group: None",
               "  Checked: every minute", "  Timeout: 30 seconds", "  Slow past: 2,000 ms", "  Method: GET",
               "  Status expected: Any 2xx", "  Keyword: None", "  Redirects: Followed"}) +
        QStringLiteral("\nLatest check, ") + Local(Now - 1min) +
        QStringLiteral(" from here: fine, Answered 200 OK.\n  Status: 200 OK\n") +
        QStringLiteral("Ondrel: 100% over the last day (1 check, 0 down here), - over 30 days (no history store)");
    EXPECT_EQ(text.toStdString(), expected.toStdString());
    EXPECT_FALSE(text.contains(QStringLiteral("Password")));
    EXPECT_FALSE(text.contains(QStringLiteral("Called at")));
}

TEST_F(OndrelActionTextsTest, AMonitorWithAUserSaysWhetherItsPasswordIsSavedAndNeverShowsIt) {
    const OndrelMonitor mail{.Name = "mail", .Kind = OndrelKind::Mail, .Address = "mail.example.test",
                             .Protocol = "smtp", .User = "probe"};
    struct Case {
        const char* Name;
        std::optional<std::string> Saved;
        const char* Line;
    };
    const std::vector<Case> cases{{"not saved", std::nullopt, "  Password: not saved"},
                                  {"saved", "s3cret-Passw0rd", "  Password: saved"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Saved) ondrelSecrets_.Set(mail, *c.Saved);
        const auto page = Page(ProjectWith(std::nullopt, {mail}), mail);
        // The page reads its mark from the keyring off this thread.
        EXPECT_TRUE(wrenhold::testing::ProcessEventsUntil(
            [&page, &c] { return page->PasswordSaved() == c.Saved.has_value(); }));

        const QString text = OndrelActions::MonitorText(*page);

        EXPECT_TRUE(text.split(QLatin1Char('\n')).contains(QString::fromUtf8(c.Line))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("s3cret"))) << text.toStdString();
    }
}

TEST_F(OndrelActionTextsTest, AHeartbeatIsCalledAtItsAddressWithItsTokenLeftOut) {
    OndrelProject project = ProjectWith(std::nullopt, {Beat()});
    project.Settings.ListenerAddress = "https://beats.example.test:8450";
    project.Settings.ListenerPort = 8450;
    const auto page = Page(project, Beat());

    const QString text = OndrelActions::MonitorText(*page);

    EXPECT_TRUE(text.split(QLatin1Char('\n')).contains(
        QStringLiteral("  Called at: https://beats.example.test:8450/heartbeat/<token>")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("n1ghtly"))) << text.toStdString();

    const QString lines = OndrelActions::HeartbeatLines(project, Beat());
    EXPECT_EQ(lines, Lines({"backup is due every day at 02:00, with 30 minutes grace.",
                            "Call it at: https://beats.example.test:8450/heartbeat/<token>",
                            "From a shell: curl -fsS https://beats.example.test:8450/heartbeat/<token>",
                            "From PowerShell: Invoke-RestMethod https://beats.example.test:8450/heartbeat/<token>",
                            "On a failure: https://beats.example.test:8450/heartbeat/<token>/fail, with what went "
                            "wrong as the body or ?message=",
                            "The collector listens on port 8450."}));
    EXPECT_FALSE(lines.contains(QStringLiteral("n1ghtly")));
}

TEST_F(OndrelActionTextsTest, TheChecksTextTakesTheNewestThirtyAndNoneWithoutChecks) {
    const auto page = Page(ProjectWith(std::nullopt), Web());
    EXPECT_EQ(OndrelActions::ChecksText(*page), std::nullopt);

    for (int i = 31; i >= 1; --i) {
        page->ShowCheck(CheckAt(Now - minutes(i), HealthState::Ok, "Check " + std::to_string(i) + "."));
    }
    const std::optional<QString> text = OndrelActions::ChecksText(*page);

    ASSERT_TRUE(text.has_value());
    const QStringList lines = text->split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 31);
    EXPECT_EQ(lines.at(0), "Checks of web, the newest first:");
    EXPECT_EQ(lines.at(1), Local(Now - 1min) + QStringLiteral(" from here: fine, Check 1."));
    EXPECT_EQ(lines.at(30), Local(Now - 30min) + QStringLiteral(" from here: fine, Check 30."));
}

TEST_F(OndrelActionTextsTest, ACheckLineAddsResponseAndExpiryOnlyWhenKnown) {
    struct Case {
        const char* Name;
        CheckRowViewModel::Facts Facts;
        QString Tail;
    };
    const auto facts = [](std::optional<double> response, std::optional<std::int32_t> daysLeft, QString location,
                          bool here) {
        return CheckRowViewModel::Facts{.CheckedUtc = Now,
                                        .State = HealthState::Warning,
                                        .Up = true,
                                        .ResponseMs = response,
                                        .DaysLeft = daysLeft,
                                        .Summary = QStringLiteral("Certificate expires soon."),
                                        .Error = {},
                                        .Details = {},
                                        .Location = std::move(location),
                                        .Here = here};
    };
    const std::vector<Case> cases{
        {"neither", facts(std::nullopt, std::nullopt, {}, false),
         " from the collector: warning, Certificate expires soon."},
        {"both", facts(250, 12, QStringLiteral("Oslo"), false),
         " from Oslo: warning, 250 ms, expires in 12 days, Certificate expires soon."},
        {"a response only", facts(250, std::nullopt, {}, true),
         " from here: warning, 250 ms, Certificate expires soon."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const CheckRowViewModel row(c.Facts);
        EXPECT_EQ(OndrelActions::CheckLine(row), Local(Now) + c.Tail);
    }
}

TEST_F(OndrelActionTextsTest, AHostWithoutAReportSaysWhy) {
    struct Case {
        const char* Name;
        bool Store;
        bool ReadNone;
        QString Expected;
    };
    const std::vector<Case> cases{
        {"a store, not read", true, false, "Reports of box: not read yet."},
        {"no store", false, false, "Reports of box: none, as the project has no history store to keep them."},
        {"a store, none read", true, true, "Reports of box: none over the hours chosen."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto page = Page(ProjectWith(c.Store ? std::optional(StoreServer()) : std::nullopt, {Box()}), Box());
        if (c.ReadNone) page->ShowReports({}, Now);
        EXPECT_EQ(OndrelActions::HostText(*page), c.Expected);
    }
}

TEST_F(OndrelActionTextsTest, AHostReportListsItsRowsAndTheRangesOverTheSpan) {
    ondrel::StoredReport report = ReportAt(Now - 2min, 96.4);
    report.Report.Disks = ondrel::SharedList<std::optional<ondrel::DiskReport>>{
        ondrel::DiskReport{.Name = "C:", .TotalMb = 100000, .FreeMb = 12000}};
    report.Report.Services = ondrel::SharedList<std::optional<ondrel::ServiceReport>>{
        ondrel::ServiceReport{.Name = "sshd", .State = "stopped", .Running = false}};
    report.Report.Processes = ondrel::SharedList<std::optional<ondrel::ProcessReport>>{
        ondrel::ProcessReport{.Name = "nginx", .Count = 2}};
    report.Report.Events = ondrel::SharedList<std::optional<ondrel::EventReport>>{ondrel::EventReport{
        .AtUtc = *ondrel::MarkedTime::Parse("2026-12-17T08:57:00Z"),
        .Source = "kernel",
        .Id = 41,
        .Message = "Disk full."}};
    const auto page = Page(ProjectWith(StoreServer(), {Box()}), Box());
    page->ShowReports({report}, Now);

    const QString text = OndrelActions::HostText(*page);

    EXPECT_EQ(text, QStringLiteral("Latest report of box, reported 2 minutes ago from 10.0.0.5, at ") +
                        Local(Now - 2min).toLower() +
                        QStringLiteral(": box-01, Debian 12, agent 1.4\n"
                                       "  CPU: 96% (down, warning at 85%, critical at 95%)\n"
                                       "  Memory: 75% (fine, 3 GB of 4 GB)\n"
                                       "  Disk: 12% free (warning, on the fullest drive)\n"
                                       "  Up for: 25 hours (fine, since the last boot)\n"
                                       "  Drive C:: 11.7 GB free of 97.7 GB (12%), warning\n"
                                       "  Service sshd: stopped\n"
                                       "  Process nginx: 2 running\n"
                                       "  Event kernel 41 at ") +
                        Local(Now - 3min) +
                        QStringLiteral(": Disk full.\n"
                                       "Over 24 hours, 1 report over 24 hours: CPU 96% to 96% in use, 96% last; "
                                       "memory 75% to 75% in use, 75% last; disk 12% to 12% free on the fullest "
                                       "drive, 12% last"));

    const auto bare = Page(ProjectWith(StoreServer(), {Box()}), Box());
    bare->ShowReports({ReportAt(Now - 1min, 5)}, Now);
    EXPECT_TRUE(OndrelActions::HostText(*bare).endsWith(QStringLiteral("; disk not reported")))
        << OndrelActions::HostText(*bare).toStdString();
}

TEST_F(OndrelActionTextsTest, AHostPageShowsItsReportInTheMonitorText) {
    const auto page = Page(ProjectWith(std::nullopt, {Box()}), Box());
    const QStringList lines = OndrelActions::MonitorText(*page).split(QLatin1Char('\n'));
    EXPECT_TRUE(lines.contains(
        QStringLiteral("Reports of box: none, as the project has no history store to keep them.")));
}

TEST_F(OndrelActionTextsTest, TheAlertLinesListEachOpenAlertAndNoneWithout) {
    ObjectListModel alerts;
    EXPECT_EQ(OndrelActions::AlertLines(alerts), std::nullopt);

    alerts.Append(std::make_unique<AlertRowViewModel>(
        monitor::alerts::AlertState{.ServerName = "web",
                                    .Rule = monitor::alerts::AlertRule::Unreachable,
                                    .State = HealthState::Critical,
                                    .Message = "No answer for 5 minutes.",
                                    .FiredUtc = Now - 10min,
                                    .UpdatedUtc = Now - 2min},
        Now));
    alerts.Append(std::make_unique<AlertRowViewModel>(
        monitor::alerts::AlertState{.ServerName = "box",
                                    .Rule = monitor::alerts::AlertRule::Cpu,
                                    .State = HealthState::Warning,
                                    .Message = "CPU at 91%.",
                                    .FiredUtc = Now - 3h,
                                    .UpdatedUtc = Now},
        Now));

    EXPECT_EQ(OndrelActions::AlertLines(alerts),
              Lines({"Open alerts:",
                     "web: Server down: down, No answer for 5 minutes. (fired 10 minutes ago, changed 2 minutes ago)",
                     "box: CPU: warning, CPU at 91%. (fired 3 hours ago, changed just now)"}));
}

TEST_F(OndrelActionTextsTest, TheInstallLinesTrustTheListenerByFingerprintOrSayWhyNot) {
    const std::string certificate = (folder_.Path() / "listener.pem").string();
    std::ofstream(certificate) << wrenhold::testing::ListenerPem;
    const std::string fingerprint(wrenhold::testing::ListenerFingerprint);
    struct Case {
        const char* Name;
        std::optional<std::string> Certificate;
        std::optional<std::string> TokenHash;
        std::string FingerprintLine;
        std::string TokenLine;
    };
    const std::string hash = "sha256:" + std::string(64, 'a');
    const std::vector<Case> cases{
        {"plain http", std::nullopt, std::nullopt, "Fingerprint: none, as the listener serves plain http.",
         "Token hash in the project file: none yet; Make token on the host's page makes one, copies the token for "
         "the agent and shows the hash for the project file"},
        {"a certificate", certificate, hash, "Fingerprint, for the agent to trust: " + fingerprint,
         "Token hash in the project file: " + hash},
        {"an unreadable certificate", "/nowhere/listener.pem", hash,
         "The listener certificate /nowhere/listener.pem could not be read: ",
         "Token hash in the project file: " + hash},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        OndrelMonitor box = Box();
        box.TokenHash = c.TokenHash;
        OndrelProject project = ProjectWith(std::nullopt, {box});
        project.Settings.ListenerPort = 8450;
        const std::string address = std::string(c.Certificate ? "https" : "http") + "://box.example.test:8450";
        project.Settings.ListenerAddress = address;
        project.Settings.CertificatePath = c.Certificate;
        const std::string trust = c.Name == std::string("a certificate") ? " '" + fingerprint + "'" : "";

        const MonitorViewModel::FingerprintReading reading = c.Certificate
                                                                 ? MonitorViewModel::FingerprintOf(*c.Certificate, {})
                                                                 : MonitorViewModel::FingerprintReading{};
        const HostInstall install = MonitorViewModel::InstallOf(address, reading);

        const QStringList lines = OndrelActions::InstallLines(project, box, install).split(QLatin1Char('\n'));

        ASSERT_EQ(lines.size(), 9);
        EXPECT_EQ(lines.at(0), "box is the host box.example.test, which reports every minute through the Wrenhold "
                               "Ondrel agent, with 10 minutes grace.");
        EXPECT_EQ(lines.at(1).toStdString(), "The agent reports to: " + address + "/agent/<token>");
        EXPECT_EQ(lines.at(2).toStdString(), "Listener: " + address);
        EXPECT_EQ(lines.at(3).toStdString().substr(0, c.FingerprintLine.size()), c.FingerprintLine);
        EXPECT_EQ(lines.at(4).toStdString(), c.TokenLine);
        EXPECT_EQ(lines.at(5).toStdString(),
                  R"(Windows, PowerShell as administrator beside install-agent.ps1: .\install-agent.ps1 -Address ')" +
                      address + "'" + (trust.empty() ? "" : " -Fingerprint" + trust));
        EXPECT_EQ(lines.at(6).toStdString(), "Linux, beside install-agent.sh: sudo ./install-agent.sh '" + address +
                                                 "'" + trust);
        EXPECT_EQ(lines.at(7).toStdString(), "Without the scripts: wrenhold ondrel agent install --address '" +
                                                 address + "'" + (trust.empty() ? "" : " --fingerprint" + trust));
        EXPECT_EQ(lines.at(8), "Each asks for the token, or takes it piped in; it never goes on a command line, and "
                               "the project file keeps only its hash.");
    }
}

TEST_F(OndrelActionTextsTest, AListenerAddressThatCannotGoOnACommandLineGivesItsSentenceForTheInstallLines) {
    const std::string address = "http://box.example.test:8450 ; rm -rf /";
    OndrelMonitor box = Box();
    OndrelProject project = ProjectWith(std::nullopt, {box});
    project.Settings.ListenerAddress = address;
    const HostInstall install = MonitorViewModel::InstallOf(address, {});
    ASSERT_TRUE(install.AddressProblem);

    const QStringList lines = OndrelActions::InstallLines(project, box, install).split(QLatin1Char('\n'));

    ASSERT_EQ(lines.size(), 6) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lines.at(2).toStdString(), "Listener: " + address);
    EXPECT_EQ(lines.at(3), "Fingerprint: none, as the listener serves plain http.");
    EXPECT_EQ(lines.at(5).toStdString(), *install.AddressProblem);
    for (const QString& line : lines) EXPECT_FALSE(line.endsWith(QStringLiteral(": "))) << line.toStdString();
}

}  // namespace
}  // namespace wrenhold::desktop::testing
