#pragma once

#include "app/ViewModels/Sparkline.h"
#include "app/ViewModels/StateItemViewModel.h"
#include "engine/project/OndrelCheck.h"
#include "engine/project/OndrelProject.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace wrenhold::monitor::alerts {
struct AlertState;
}  // namespace wrenhold::monitor::alerts

namespace wrenhold::ondrel {
struct OndrelFigure;
struct StoredMonitor;
}  // namespace wrenhold::ondrel

namespace wrenhold::desktop {

// One monitor of the selected project in the main window's list and on the overview's cards: what
// it watches, its latest result and its availability. Checks made here and what the collector
// stored both show on it, the newer winning; the row keeps the response times of its own checks
// for the cards' lines.
class MonitorRowViewModel : public StateItemViewModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A monitor row comes from the main window's model.")
    Q_PROPERTY(QString name READ Name CONSTANT)
    Q_PROPERTY(QString kind READ Kind CONSTANT)
    Q_PROPERTY(QString kindLine READ KindLine CONSTANT)
    Q_PROPERTY(QString where READ Where CONSTANT)
    Q_PROPERTY(QString line READ Line NOTIFY lineChanged)
    Q_PROPERTY(QString when READ When NOTIFY whenChanged)
    Q_PROPERTY(QString ondrel READ Ondrel NOTIFY ondrelChanged)

public:
    using Time = std::chrono::system_clock::time_point;

    // The response times of checks made here that a row keeps, the newest last.
    static constexpr std::size_t MaxResponses = 120;

    MonitorRowViewModel(ondrel::OndrelProject project, ondrel::OndrelMonitor monitor, QObject* parent = nullptr);

    [[nodiscard]] const ondrel::OndrelProject& Project() const noexcept { return project_; }
    [[nodiscard]] const ondrel::OndrelMonitor& Monitor() const noexcept { return monitor_; }
    // The monitor's key in the history store.
    [[nodiscard]] const std::string& Key() const noexcept { return key_; }

    [[nodiscard]] QString Name() const { return name_; }
    [[nodiscard]] QString Kind() const { return kind_; }
    [[nodiscard]] QString KindLine() const { return kindLine_; }
    [[nodiscard]] QString Where() const { return where_; }
    // The result in one line; "Not checked yet" at first.
    [[nodiscard]] QString Line() const { return line_; }
    // When the line was made; null before any.
    [[nodiscard]] QString When() const { return when_; }
    // The availability line; null before any.
    [[nodiscard]] QString Ondrel() const { return ondrel_; }

    // The last check made here, if any.
    [[nodiscard]] const std::optional<ondrel::OndrelCheck>& Check() const noexcept { return check_; }
    [[nodiscard]] const std::deque<TimedValue>& Responses() const noexcept { return responses_; }

    // Shows a check made here, keeps its response time and counts it unless it failed. The
    // availability line counts the checks made here until the history store's figure is shown.
    void Show(const ondrel::OndrelCheck& check, Time now);

    // Shows what the collector last saw of the monitor, unless a check made here is as new or newer.
    // An alert's message, when one is given, words the state better than the stored summary.
    void ShowStored(const ondrel::StoredMonitor& stored, const monitor::alerts::AlertState* alert, Time now);

    // Shows the history store's availability over 30 days.
    void ShowOndrel(const ondrel::OndrelFigure& figure);

signals:
    void lineChanged();
    void whenChanged();
    void ondrelChanged();

private:
    ondrel::OndrelProject project_;
    ondrel::OndrelMonitor monitor_;
    std::string key_;
    QString name_;
    QString kind_;
    QString kindLine_;
    QString where_;
    QString line_;
    QString when_;
    QString ondrel_;
    std::optional<ondrel::OndrelCheck> check_;
    std::deque<TimedValue> responses_;
    std::int32_t counted_ = 0;  // checks made here that did not fail
    std::int32_t up_ = 0;       // of those, the ones that were up
};

}  // namespace wrenhold::desktop
