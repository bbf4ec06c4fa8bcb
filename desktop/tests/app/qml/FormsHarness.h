#pragma once

#include "app/ViewModels/MonitorRowViewModel.h"
#include "app/ViewModels/OverviewViewModel.h"
#include "app/ViewModels/ProjectItemViewModel.h"

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <vector>

namespace wrenhold::testing {

// The members of the main window's model that the overview's form reads.
class MainModelStandIn : public QObject {
    Q_OBJECT
    Q_PROPERTY(wrenhold::desktop::OverviewViewModel* overview READ overview CONSTANT)
    Q_PROPERTY(wrenhold::desktop::ProjectItemViewModel* selectedProject READ selectedProject CONSTANT)

public:
    MainModelStandIn();

    [[nodiscard]] desktop::OverviewViewModel* overview() noexcept { return &overview_; }
    [[nodiscard]] desktop::ProjectItemViewModel* selectedProject() noexcept { return &project_; }

private:
    desktop::OverviewViewModel overview_;
    desktop::ProjectItemViewModel project_;
};

// Fills view models for the QML tests of the forms. States are named "ok", "warning", "critical",
// "failed", or "" for none. Everything made here lives until the harness goes.
class FormsHarness : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* main READ main CONSTANT)
    Q_PROPERTY(QStringList opened READ opened NOTIFY openedChanged)

public:
    FormsHarness();
    ~FormsHarness() override;

    [[nodiscard]] QObject* main() noexcept { return &main_; }
    // The monitors that cards and alerts asked to open, in order.
    [[nodiscard]] QStringList opened() const { return opened_; }

    // Shows these monitors on the overview, each a map of "name", "group" and "address" (both
    // optional), "state" and "responses" (a list of milliseconds, each one check made here; with
    // none and a state, one check without a response time).
    Q_INVOKABLE void showMonitors(const QVariantList& monitors);
    // Checks the monitor at this index of the last showMonitors once more, in the state given.
    Q_INVOKABLE void check(int index, const QString& state, const QString& summary);
    // Shows the monitors of the last showMonitors again, as the main window does after checks.
    Q_INVOKABLE void showAgain();
    // Shows these alerts (maps of "monitor", "state", "message" and "resolved"), none at all for
    // null (no history store), or for "notRead" and "failed" that the store was not read yet or
    // could not be read.
    Q_INVOKABLE void showAlerts(const QVariant& alerts);

    // A group of cards for these monitor names; a null title makes an untitled group.
    Q_INVOKABLE QObject* group(const QVariant& title, const QStringList& monitors);
    Q_INVOKABLE QObject* hostRow(const QString& state, const QString& name, const QString& value,
                                 const QString& note = {});
    // A list model of host rows in the ok state with these names, as the monitor page lists them.
    Q_INVOKABLE QObject* hostRows(const QStringList& names);
    // A stored check from `from` (or one made here when `from` is "here"); no response time when
    // `responseMs` is negative.
    Q_INVOKABLE QObject* checkRow(const QString& state, const QString& summary, double responseMs,
                                  const QString& from);
    // An incident in its state word ("Investigating", "Identified", "Monitoring", "Resolved") with
    // these notes, the newest first.
    Q_INVOKABLE QObject* incident(const QString& state, const QString& title, const QStringList& notes);
    Q_INVOKABLE QVariant eventRow(const QString& source, int id, const QString& message);
    Q_INVOKABLE QVariant detail(const QString& name, const QString& value);
    // Sets the row's state; an incident row as well, to show which colours its form allows.
    Q_INVOKABLE void setState(QObject* row, const QString& state);

signals:
    void openedChanged();

private:
    QObject* Keep(std::unique_ptr<QObject> made);
    void Open(const QString& name);

    MainModelStandIn main_;
    std::vector<std::unique_ptr<desktop::MonitorRowViewModel>> rows_;
    // The rows of the last showMonitors, in order.
    std::vector<desktop::MonitorRowViewModel*> shown_;
    std::vector<std::unique_ptr<QObject>> made_;
    QStringList opened_;
};

}  // namespace wrenhold::testing
