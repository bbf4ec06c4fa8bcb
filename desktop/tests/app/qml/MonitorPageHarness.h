#pragma once

#include "app/Services/IOndrelWindows.h"
#include "app/Services/OndrelServices.h"
#include "app/Services/ProjectStore.h"
#include "app/ViewModels/MonitorViewModel.h"
#include "common/Dialogs/IDialogService.h"
#include "common/Settings/SettingsStore.h"
#include "core/runtime/Runtime.h"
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

// Makes real monitor pages for the QML tests of the page, over a services hub whose probe and history
// store answer from scripts. The monitor is "web" at https://shop.example.test/ in the project "Shop".
// Every dialog a page opens is answered as cancelled. Everything made here lives until the harness
// goes.
class MonitorPageHarness : public QObject {
    Q_OBJECT

public:
    MonitorPageHarness();
    ~MonitorPageHarness() override;

    // A new page of the monitor, in a project with a history store or without one.
    Q_INVOKABLE wrenhold::desktop::MonitorViewModel* page(bool hasStore);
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
    [[nodiscard]] std::optional<Step> NextStep();

    TempFolder folder_;
    // The probe's script, which outlives the runtime that runs the probe.
    std::mutex mutex_;
    std::deque<Step> steps_;
    std::atomic<bool> held_ = false;
    core::Runtime runtime_;
    desktop::SettingsStore settings_;
    desktop::ProjectStore projects_;
    std::unique_ptr<desktop::IDialogService> dialogs_;
    std::unique_ptr<desktop::IOndrelWindows> windows_;
    std::shared_ptr<MemorySecretStore> secrets_ = std::make_shared<MemorySecretStore>();
    monitor::SqlPasswords passwords_{secrets_};
    monitor::alerts::AlertSecrets alertSecrets_{secrets_};
    ondrel::OndrelSecrets ondrelSecrets_{*secrets_};
    std::shared_ptr<monitor::testing::ScriptedSqlService> sql_ =
        std::make_shared<monitor::testing::ScriptedSqlService>();
    desktop::OndrelServices services_;
    std::vector<std::unique_ptr<desktop::MonitorViewModel>> pages_;
};

}  // namespace wrenhold::testing
