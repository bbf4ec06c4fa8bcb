#pragma once

#include "app/ViewModels/CardGroupViewModel.h"
#include "app/ViewModels/CheckRowViewModel.h"
#include "app/ViewModels/MonitorRowViewModel.h"
#include "app/ViewModels/OverviewViewModel.h"
#include "app/ViewModels/RowTesting.h"

#include <QObject>

#include <memory>

namespace wrenhold::testing {

// An overview of one monitor checked three times here, and a check row with details, for the QML
// tests of what the forms bind.
class OverviewHarness : public QObject {
    Q_OBJECT
    Q_PROPERTY(wrenhold::desktop::OverviewViewModel* overview READ overview CONSTANT)
    Q_PROPERTY(wrenhold::desktop::MonitorCardViewModel* card READ card CONSTANT)
    Q_PROPERTY(wrenhold::desktop::CheckRowViewModel* check READ check CONSTANT)

public:
    OverviewHarness()
        : row_(ProjectNamed("Web"), MonitorIn("Shop", "Front")),
          check_(desktop::CheckRowViewModel::Of(ondrel::OndrelCheck{
              .Summary = "Answered 200 OK.",
              .Details = ondrel::SharedList<ondrel::CheckDetail>({{"Status", "200 OK"}})})) {
        row_.Show(CheckOf(monitor::HealthState::Ok, true, 2min, 100), Now);
        row_.Show(CheckOf(monitor::HealthState::Ok, true, 1min, 200), Now);
        row_.Show(CheckOf(monitor::HealthState::Ok, true, 0min, 50), Now);
        desktop::MonitorRowViewModel* rows[] = {&row_};
        overview_.Show(rows, nullptr, [](desktop::MonitorRowViewModel*) {});
    }

    [[nodiscard]] desktop::OverviewViewModel* overview() noexcept { return &overview_; }
    [[nodiscard]] desktop::MonitorCardViewModel* card() {
        return qobject_cast<desktop::CardGroupViewModel*>(overview_.Groups()->at(0))->CardList().at(0).get();
    }
    [[nodiscard]] desktop::CheckRowViewModel* check() noexcept { return check_.get(); }

private:
    desktop::MonitorRowViewModel row_;
    desktop::OverviewViewModel overview_;
    std::unique_ptr<desktop::CheckRowViewModel> check_;
};

}  // namespace wrenhold::testing
