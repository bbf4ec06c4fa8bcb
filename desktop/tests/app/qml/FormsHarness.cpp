#include "app/qml/FormsHarness.h"

#include "app/ViewModels/CardGroupViewModel.h"
#include "app/ViewModels/CheckRowViewModel.h"
#include "app/ViewModels/DetailRowViewModel.h"
#include "app/ViewModels/EventRowViewModel.h"
#include "app/ViewModels/HostRowViewModel.h"
#include "app/ViewModels/IncidentRowViewModel.h"
#include "common/ViewModels/ObjectListModel.h"
#include "app/ViewModels/RowTesting.h"

#include <QQmlEngine>
#include <QVariantMap>

#include <QtGlobal>

namespace wrenhold::testing {

namespace {

std::optional<monitor::HealthState> StateNamed(const QString& name) {
    if (name.isEmpty()) return std::nullopt;
    if (name == "ok") return monitor::HealthState::Ok;
    if (name == "warning") return monitor::HealthState::Warning;
    if (name == "critical") return monitor::HealthState::Critical;
    if (name == "failed") return monitor::HealthState::Failed;
    qFatal("No state is called %s", qPrintable(name));
}

ondrel::IncidentState IncidentStateNamed(const QString& name) {
    for (const auto state : {ondrel::IncidentState::Investigating, ondrel::IncidentState::Identified,
                             ondrel::IncidentState::Monitoring, ondrel::IncidentState::Resolved}) {
        if (name.toStdString() == ondrel::OndrelIncident::Words(state)) return state;
    }
    qFatal("No incident state is called %s", qPrintable(name));
}

// A state that must be given.
monitor::HealthState SetStateNamed(const QString& name) {
    const auto state = StateNamed(name);
    if (!state) qFatal("A state must be given here");
    return *state;
}

}  // namespace

MainModelStandIn::MainModelStandIn() : project_(QStringLiteral("/projects/web.json")) {
    project_.SetProject(ProjectNamed("Web shop"));
}

FormsHarness::FormsHarness() = default;
FormsHarness::~FormsHarness() = default;

QObject* FormsHarness::Keep(std::unique_ptr<QObject> made) {
    // The harness keeps what it hands to QML; the engine must not collect it.
    QQmlEngine::setObjectOwnership(made.get(), QQmlEngine::CppOwnership);
    made_.push_back(std::move(made));
    return made_.back().get();
}

void FormsHarness::Open(const QString& name) {
    opened_ << name;
    emit openedChanged();
}

void FormsHarness::showMonitors(const QVariantList& monitors) {
    std::vector<std::unique_ptr<desktop::MonitorRowViewModel>> rows;
    std::vector<desktop::MonitorRowViewModel*> shown;
    for (const QVariant& entry : monitors) {
        const QVariantMap monitor = entry.toMap();
        std::optional<std::string> group;
        if (monitor.contains("group")) group = monitor["group"].toString().toStdString();
        ondrel::OndrelMonitor watched = MonitorIn(monitor["name"].toString().toStdString(), group);
        if (monitor.contains("address")) watched.Address = monitor["address"].toString().toStdString();
        auto row = std::make_unique<desktop::MonitorRowViewModel>(ProjectNamed("Web shop"), std::move(watched));
        if (const auto state = StateNamed(monitor["state"].toString())) {
            const QVariantList responses = monitor["responses"].toList();
            const bool up = state != monitor::HealthState::Critical && state != monitor::HealthState::Failed;
            if (responses.isEmpty()) row->Show(CheckOf(*state, up, 1min), Now);
            for (qsizetype i = 0; i < responses.size(); ++i) {
                row->Show(CheckOf(*state, up, std::chrono::minutes(responses.size() - i), responses[i].toDouble()),
                          Now);
            }
        }
        shown.push_back(row.get());
        rows.push_back(std::move(row));
    }
    shown_ = std::move(shown);
    showAgain();
    // The old rows go once the overview no longer shows them.
    rows_ = std::move(rows);
}

void FormsHarness::showAgain() {
    main_.overview()->Show(shown_, nullptr, [this](desktop::MonitorRowViewModel* row) { Open(row->Name()); });
}

void FormsHarness::check(int index, const QString& state, const QString& summary) {
    ondrel::OndrelCheck made = CheckOf(SetStateNamed(state), state == "ok", 0min, 80);
    made.Summary = summary.toStdString();
    shown_.at(static_cast<std::size_t>(index))->Show(made, Now);
}

void FormsHarness::showAlerts(const QVariant& alerts) {
    const auto open = [this](const QString& name) { Open(name); };
    if (alerts.isNull()) {
        main_.overview()->ShowAlerts(std::nullopt, Now, open);
        return;
    }
    if (alerts.typeId() == QMetaType::QString) {
        main_.overview()->ShowUnread(alerts.toString() == u"failed" ? desktop::StoreReading::Failed
                                                                     : desktop::StoreReading::NotRead);
        return;
    }
    std::vector<monitor::alerts::AlertState> states;
    int age = 0;
    for (const QVariant& entry : alerts.toList()) {
        const QVariantMap alert = entry.toMap();
        monitor::alerts::AlertState state{.ServerName = alert["monitor"].toString().toStdString(),
                                          .State = SetStateNamed(alert["state"].toString()),
                                          .Message = alert["message"].toString().toStdString(),
                                          .FiredUtc = Now - 2h,
                                          .UpdatedUtc = Now - std::chrono::minutes(++age)};
        if (alert["resolved"].toBool()) state.ResolvedUtc = Now - 30min;
        states.push_back(std::move(state));
    }
    main_.overview()->ShowAlerts(states, Now, open);
}

QObject* FormsHarness::group(const QVariant& title, const QStringList& monitors) {
    std::vector<std::unique_ptr<desktop::MonitorCardViewModel>> cards;
    for (const QString& name : monitors) {
        rows_.push_back(
            std::make_unique<desktop::MonitorRowViewModel>(ProjectNamed("Web shop"), MonitorIn(name.toStdString())));
        cards.push_back(desktop::OverviewViewModel::CardOf(*rows_.back(), nullptr, [](desktop::MonitorRowViewModel*) {}));
    }
    // An empty title from QML arrives as a null text; a group titled with the empty text needs a
    // text that is empty but not null.
    QString text;
    if (!title.isNull()) text = QString("") + title.toString();
    return Keep(std::make_unique<desktop::CardGroupViewModel>(text, std::move(cards)));
}

QObject* FormsHarness::hostRow(const QString& state, const QString& name, const QString& value, const QString& note) {
    auto row = std::make_unique<desktop::HostRowViewModel>();
    row->SetName(name);
    row->SetValue(value);
    row->SetNote(note);
    row->SetState(StateNamed(state));
    return Keep(std::move(row));
}

QObject* FormsHarness::hostRows(const QStringList& names) {
    std::vector<std::unique_ptr<QObject>> rows;
    for (const QString& name : names) {
        auto row = std::make_unique<desktop::HostRowViewModel>();
        row->SetName(name);
        row->SetValue(QStringLiteral("1%"));
        row->SetState(monitor::HealthState::Ok);
        rows.push_back(std::move(row));
    }
    auto list = std::make_unique<desktop::ObjectListModel>();
    list->Replace(std::move(rows));
    return Keep(std::move(list));
}

QObject* FormsHarness::checkRow(const QString& state, const QString& summary, double responseMs, const QString& from) {
    desktop::CheckRowViewModel::Facts facts{.CheckedUtc = Now - 5min,
                                            .State = SetStateNamed(state),
                                            .Up = state == "ok",
                                            .Summary = summary,
                                            .Error = {},
                                            .Details = {},
                                            .Location = from == "here" ? QString() : from,
                                            .Here = from == "here"};
    if (responseMs >= 0) facts.ResponseMs = responseMs;
    return Keep(std::make_unique<desktop::CheckRowViewModel>(std::move(facts)));
}

QObject* FormsHarness::incident(const QString& state, const QString& title, const QStringList& notes) {
    ondrel::OndrelIncident incident{.Id = 7,
                                    .Title = title.toStdString(),
                                    .State = IncidentStateNamed(state),
                                    .StartedUtc = Now - 3h};
    std::vector<ondrel::IncidentUpdate> updates;
    for (qsizetype i = 0; i < notes.size(); ++i) {
        updates.push_back({.Id = i + 1,
                           .AtUtc = Now - std::chrono::minutes(i + 1),
                           .State = incident.State,
                           .Note = notes[i].toStdString(),
                           .By = "Ann"});
    }
    incident.Updates = ondrel::SharedList<ondrel::IncidentUpdate>(std::move(updates));
    return Keep(std::make_unique<desktop::IncidentRowViewModel>(std::move(incident), Now));
}

QVariant FormsHarness::eventRow(const QString& source, int id, const QString& message) {
    return QVariant::fromValue(desktop::EventRowViewModel(
        ondrel::EventReport{.Source = source.toStdString(), .Id = id, .Message = message.toStdString()}));
}

QVariant FormsHarness::detail(const QString& name, const QString& value) {
    return QVariant::fromValue(desktop::DetailRowViewModel{name, value});
}

void FormsHarness::setState(QObject* row, const QString& state) {
    auto* stateRow = qobject_cast<desktop::StateItemViewModel*>(row);
    if (!stateRow) qFatal("Not a row with a state");
    stateRow->SetState(StateNamed(state));
}

}  // namespace wrenhold::testing
