#pragma once

#include "app/ViewModels/LatestAlertViewModel.h"
#include "app/ViewModels/MonitorCardViewModel.h"
#include "common/ViewModels/ObjectListModel.h"
#include "app/ViewModels/StoredLines.h"
#include "common/ViewModels/ViewModelBase.h"
#include "monitor/alerts/AlertState.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace wrenhold::desktop {

// How far the history store of the shown project has been read: it has none, it has not been read
// yet (its password not given, or the read still running), its read failed, or it was read.
enum class StoreReading { NoStore, NotRead, Failed, Read };

// The page the main window shows when no monitor page is open: the selected project's monitors as
// cards grouped by their groups, and the alerts of the last 24 hours. The main window's model owns
// one for the program's life and refills it.
class OverviewViewModel : public ViewModelBase {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The overview comes from the main window's model.")
    Q_PROPERTY(wrenhold::desktop::ObjectListModel* groups READ Groups CONSTANT)
    Q_PROPERTY(wrenhold::desktop::ObjectListModel* latestAlerts READ LatestAlerts CONSTANT)
    Q_PROPERTY(QString note READ Note NOTIFY noteChanged)
    Q_PROPERTY(bool hasAlerts READ HasAlerts NOTIFY alertsChanged)
    Q_PROPERTY(bool noAlerts READ NoAlerts NOTIFY alertsChanged)
    Q_PROPERTY(QString alertsNote READ AlertsNote NOTIFY alertsChanged)

public:
    explicit OverviewViewModel(QObject* parent = nullptr);
    ~OverviewViewModel() override;

    // CardGroupViewModel rows.
    [[nodiscard]] ObjectListModel* Groups() noexcept { return &groups_; }
    // LatestAlertViewModel rows, newest change first.
    [[nodiscard]] ObjectListModel* LatestAlerts() noexcept { return &latestAlerts_; }
    // The sentence under the overview's heading; null before the first Show.
    [[nodiscard]] QString Note() const { return note_; }
    // Whether the last ShowAlerts was given a list, even an empty one.
    [[nodiscard]] bool HasAlerts() const noexcept { return hasAlerts_; }
    [[nodiscard]] bool NoAlerts() const noexcept { return hasAlerts_ && latestAlerts_.empty(); }
    // What the alerts column says while it has no lines: that there were none in the last 24 hours,
    // or that the store's alerts have not been read yet or could not be read.
    [[nodiscard]] QString AlertsNote() const;

    // Shows the rows as cards: one block per group (names that differ only in case are one group,
    // titled as its first monitor writes it), named groups in the user's alphabetical order and the
    // monitors without a group last, each block's cards in the rows' order. `stored` is null until
    // the history store has been read for the project; till then the note says how far the store
    // was read (see ShowUnread). When the blocks would hold the same rows
    // under the same titles as now, the cards stay and only their lines change, so that a redraw
    // after Check all does not remake every card of a large project.
    void Show(std::span<MonitorRowViewModel* const> rows, const StoredLinesMap* stored,
              const MonitorCardViewModel::OpenAction& open);

    // Remakes the alert lines, the most recently changed first; no list (the project has no store)
    // shows neither alerts nor the note that there were none.
    void ShowAlerts(const std::optional<std::vector<monitor::alerts::AlertState>>& alerts,
                    std::chrono::system_clock::time_point now, const LatestAlertViewModel::OpenAction& open);

    // Shows that the project's store has not been read yet, or that its read failed: the alerts
    // column says so in place of alerts, and so does the note from the next Show on.
    void ShowUnread(StoreReading reading);

    // The card of one row: the stored response times when the store has some, else the row's own;
    // the store's availability is shown on the row itself.
    [[nodiscard]] static std::unique_ptr<MonitorCardViewModel> CardOf(MonitorRowViewModel& row,
                                                                      const StoredLinesMap* stored,
                                                                      const MonitorCardViewModel::OpenAction& open);

signals:
    void noteChanged();
    void alertsChanged();

private:
    ObjectListModel groups_;
    ObjectListModel latestAlerts_;
    QString note_;
    bool hasAlerts_ = false;
    StoreReading reading_ = StoreReading::NoStore;
};

}  // namespace wrenhold::desktop
