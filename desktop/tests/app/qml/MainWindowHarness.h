#pragma once

#include "common/Views/UpdateLauncher.h"
#include "core/runtime/Runtime.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantList>

#include <memory>

namespace wrenhold::desktop {
class MainViewModel;
}  // namespace wrenhold::desktop

// The generated meta-object code needs the whole type for the calls.
Q_MOC_INCLUDE("app/ViewModels/MainViewModel.h")

namespace wrenhold::testing {

class HeldProbe;
struct MainSession;

// A real main window model over a services hub of fakes, for the QML tests of the main window:
// project files in a folder of their own, every dialog recorded and answered as cancelled, every
// question recorded and answered "No" unless the test says otherwise, a probe whose checks wait
// while it is held, and the help page's link recorded instead of opened. States are named
// "ok", "warning", "critical", "failed", or "" for none.
class MainWindowHarness : public QObject {
    Q_OBJECT
    Q_PROPERTY(wrenhold::desktop::UpdateLauncher* updates READ updates CONSTANT)
    Q_PROPERTY(QStringList opened READ opened NOTIFY openedChanged)

public:
    MainWindowHarness();
    ~MainWindowHarness() override;

    [[nodiscard]] desktop::UpdateLauncher* updates() noexcept { return &updates_; }
    // The links given to the system's launcher, in order.
    [[nodiscard]] QStringList opened() const { return opened_; }

    // Lists these project files (maps of "file", "name", "monitors" (names), "everyKind" (one
    // monitor of each kind in place of "monitors"), "broken" (the file is not JSON), "missing"
    // (no file is written) and "storeError" (the project has a history store, which fails to open
    // with this message)), makes a new model over them and runs its start to the end. `accountError`,
    // when not empty, is what the account's refresh fails with. The model lives until the next open.
    Q_INVOKABLE wrenhold::desktop::MainViewModel* open(const QVariantList& projects,
                                                       const QString& accountError = {});
    // Writes the project file of the last open anew with these monitors.
    Q_INVOKABLE void rewrite(const QString& file, const QString& name, const QStringList& monitors);

    // Selects the project entry at the index from the model's side, as opening or making a project
    // does; the path of that entry.
    Q_INVOKABLE void select(int index);
    Q_INVOKABLE QString pathOf(int index) const;

    // Shows a check in the state on the monitor row at the index; "" leaves the row as it was.
    Q_INVOKABLE void check(int index, const QString& state);
    // Adds an open alert in the state for the monitor; removes the last one.
    Q_INVOKABLE void addAlert(const QString& monitor, const QString& state, const QString& message);
    Q_INVOKABLE void removeAlert();
    // Adds a Teams channel of that name; removes the last channel.
    Q_INVOKABLE void addChannel(const QString& name);
    Q_INVOKABLE void removeChannel();

    // What the model asked for since the last open, in order: "new project", "pick project",
    // "open " and a file's name, "confirm " and a question, ...
    Q_INVOKABLE QStringList asked() const;
    // How the questions of the last open are answered from now on.
    Q_INVOKABLE void answerYes(bool yes);

    // While held, the probe's checks wait; letting go ends them.
    Q_INVOKABLE void hold();
    Q_INVOKABLE void letGo();

    // The titles of the application's visible windows; closes the visible windows with the title.
    Q_INVOKABLE QStringList windowTitles() const;
    Q_INVOKABLE void closeWindows(const QString& title) const;
    // A property of the visible window with the title; undefined when there is none.
    Q_INVOKABLE QVariant windowProperty(const QString& title, const QString& name) const;

public slots:
    // Called by QDesktopServices in place of the system's launcher.
    void openLink(const QUrl& url);

signals:
    void openedChanged();

private:
    core::Runtime runtime_;
    desktop::UpdateLauncher updates_{runtime_};
    std::unique_ptr<HeldProbe> probe_;
    QStringList opened_;
    // Goes before the probe and the runtime it uses.
    std::unique_ptr<MainSession> session_;
};

}  // namespace wrenhold::testing
