#pragma once

#include "app/Services/IOndrelWindows.h"
#include "app/Services/OndrelServices.h"
#include "app/Services/ProjectStore.h"
#include "app/ViewModels/MonitorViewModel.h"
#include "common/Dialogs/IDialogService.h"
#include "common/Settings/SettingsStore.h"
#include "core/runtime/Runtime.h"
#include "core/secrets/SecretBindingFile.h"
#include "engine/project/OndrelCheck.h"
#include "engine/project/OndrelSecrets.h"
#include "monitor/SqlPasswords.h"
#include "monitor/alerts/AlertSecrets.h"
#include "support/MemorySecretStore.h"
#include "support/ScriptedSqlService.h"
#include "support/TempFolder.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace wrenhold::testing {

class PageDialogs;
class PageWindows;

// Makes real monitor pages for the QML tests of the page, over a services hub whose probe answers
// from a script and whose history store is a scripted SQL service. The monitor is "web" at
// https://shop.example.test/ in the project "Shop" unless a test gives another. Every dialog a page
// opens is answered as cancelled unless the test scripted an answer for the next one. Everything
// made here lives until the harness goes.
class MonitorPageHarness : public QObject {
    Q_OBJECT

public:
    MonitorPageHarness();
    ~MonitorPageHarness() override;

    // A new page of the monitor, in a project with a history store or without one.
    Q_INVOKABLE wrenhold::desktop::MonitorViewModel* page(bool hasStore);
    // A new page of a monitor of the kind "url" (the monitor above), "heartbeat" ("nightly", with a
    // token) or "host" ("db-host", watching the service "sshd" and the process "postgres").
    Q_INVOKABLE wrenhold::desktop::MonitorViewModel* pageOf(const QString& kind, bool hasStore);
    // What the history store answers every later read of host reports with, newest first: a list of
    // maps of "minutesAgo", "cpu", "memoryUsedMb", "memoryTotalMb", and optionally "host", "os",
    // "agent", "from", "disks" (maps of "name", "totalMb", "freeMb"), "services" (maps of "name",
    // "running", "state"), "processes" (maps of "name", "count") and "events" (maps of "minutesAgo",
    // "source", "id", "message"). The store holds no checks.
    Q_INVOKABLE void storeReports(const QVariantList& reports);
    // What the clipboard holds as text.
    Q_INVOKABLE QString clipboard() const;
    // A new page of the monitor the map gives: "name", "kind" (a kind's name in the project file),
    // "address", and optionally "user" and "sshKey".
    Q_INVOKABLE wrenhold::desktop::MonitorViewModel* pageWith(const QVariantMap& monitor, bool hasStore);
    // What the history store holds from now on. Incidents: maps of "id", "title", "state" (a
    // number of IncidentState), "monitors" (a list of names; none for everything), "hoursAgo" and
    // "notes" (a list of texts, newest first). Maintenance windows: maps of "id", "name",
    // "monitors", "fromHours" and "toHours" (hours from now; negative for the past).
    Q_INVOKABLE void storeIncidents(const QVariantList& incidents);
    Q_INVOKABLE void storeWindows(const QVariantList& windows);
    // How many statements the store ran whose text holds the fragment.
    Q_INVOKABLE int statements(const QString& fragment) const;
    // The next secret dialog gives this secret; the next question is answered yes.
    Q_INVOKABLE void answerSecret(const QString& secret);
    Q_INVOKABLE void answerYes();
    // The next incident dialog saves this answer: a map of "title" (none for an update), "state"
    // and "note"; when the save fails it is cancelled. The questions it was asked are kept: maps of "heading", "detail", "newIncident",
    // "state" and "offerResolved".
    Q_INVOKABLE void answerNote(const QVariantMap& note);
    Q_INVOKABLE QVariantList notesAsked() const;
    // The next check the probe gives: a map of "state" ("ok", "warning", "critical", "failed"),
    // "summary", and optionally "responseMs", "daysLeft", "error" and "details" (a list of maps of
    // "name" and "value").
    Q_INVOKABLE void answer(const QVariantMap& check);
    // The next check fails with this message, as a check that cannot be made does.
    Q_INVOKABLE void fail(const QString& message);
    // What the history store holds from now on for the span's read: a list of maps of "minutesAgo",
    // "state" (as for answer), "summary", and optionally "location" and "responseMs", newest first.
    // The day's and the month's figures both count these checks.
    Q_INVOKABLE void storeChecks(const QVariantList& checks);
    // The probe holds every check until release.
    Q_INVOKABLE void hold();
    Q_INVOKABLE void release();

private:
    // What the probe does next: give a check, or fail with a message.
    struct Step {
        std::optional<ondrel::OndrelCheck> Check;
        std::string Failure;
    };

    boost::asio::awaitable<ondrel::OndrelCheck> ProbeAsync(ondrel::OndrelMonitor monitor);
    // A new page of the monitor, in a project with a history store or without one.
    desktop::MonitorViewModel* pageFor(ondrel::OndrelMonitor monitor, bool hasStore);
    [[nodiscard]] std::optional<Step> NextStep();

    TempFolder folder_;
    // The probe's script, which outlives the runtime that runs the probe.
    std::mutex mutex_;
    std::deque<Step> steps_;
    std::atomic<bool> held_ = false;
    core::Runtime runtime_;
    desktop::SettingsStore settings_;
    desktop::ProjectStore projects_;
    std::unique_ptr<PageDialogs> dialogs_;
    std::unique_ptr<PageWindows> windows_;
    std::shared_ptr<MemorySecretStore> secrets_ = std::make_shared<MemorySecretStore>();
    monitor::SqlPasswords passwords_{secrets_};
    monitor::alerts::AlertSecrets alertSecrets_{secrets_};
    ondrel::OndrelSecrets ondrelSecrets_{*secrets_};
    core::SecretBindingFile secretBindings_{folder_.Path() / core::SecretBindingFile::FileName};
    // The history store of the projects with one.
    std::shared_ptr<monitor::testing::ScriptedSqlService> sql_ =
        std::make_shared<monitor::testing::ScriptedSqlService>();
    desktop::OndrelServices services_;
    std::vector<std::unique_ptr<desktop::MonitorViewModel>> pages_;
};

}  // namespace wrenhold::testing
