#include "app/ViewModels/CheckRowViewModel.h"

#include "app/Views/OndrelWords.h"
#include "engine/project/OndrelCheck.h"
#include "engine/store/StoredCheck.h"

namespace wrenhold::desktop {
namespace {

QString TextOrNull(const std::optional<std::string>& text) {
    return text ? QString::fromStdString(*text) : QString();
}

void AddDetails(std::vector<DetailRowViewModel>& rows, const ondrel::SharedList<ondrel::CheckDetail>& details) {
    for (const ondrel::CheckDetail& detail : details) {
        rows.push_back({TextOrNull(detail.Name), TextOrNull(detail.Value)});
    }
}

}  // namespace

CheckRowViewModel::CheckRowViewModel(Facts facts, QObject* parent)
    : StateItemViewModel(facts.State, parent),
      facts_(std::move(facts)),
      when_(QString::fromStdString(OndrelWords::Local(facts_.CheckedUtc))),
      response_(facts_.ResponseMs ? QString::fromStdString(ondrel::OndrelCheck::Milliseconds(*facts_.ResponseMs))
                                  : QString("")),
      expiry_(facts_.DaysLeft
                  ? QString::fromStdString("Expires " + ondrel::OndrelCheck::DaysLeftWords(*facts_.DaysLeft))
                  : QString("")) {}

std::unique_ptr<CheckRowViewModel> CheckRowViewModel::Of(const ondrel::OndrelCheck& check) {
    Facts facts{.CheckedUtc = check.CheckedUtc,
                .State = check.State,
                .Up = check.Up,
                .ResponseMs = check.ResponseMs,
                .DaysLeft = check.DaysLeft,
                .Summary = QString::fromStdString(check.Summary),
                .Error = TextOrNull(check.Error),
                .Details = {},
                .Location = {},
                .Here = true};
    if (check.Details) AddDetails(facts.Details, *check.Details);
    return std::make_unique<CheckRowViewModel>(std::move(facts));
}

std::unique_ptr<CheckRowViewModel> CheckRowViewModel::Of(const ondrel::StoredCheck& stored) {
    Facts facts{.CheckedUtc = stored.CheckedUtc,
                .State = stored.State,
                .Up = stored.Up,
                .ResponseMs = stored.ResponseMs,
                .DaysLeft = stored.DaysLeft,
                .Summary = QString::fromStdString(stored.Summary),
                .Error = TextOrNull(stored.Error),
                .Details = {},
                .Location = TextOrNull(stored.Location),
                .Here = false};
    if (stored.Maintenance) {
        facts.Details.push_back({QStringLiteral("Maintenance"),
                                 QString::fromStdString(*stored.Maintenance) +
                                     QStringLiteral(", not counted against the ondrel")});
    }
    AddDetails(facts.Details, stored.Details);
    return std::make_unique<CheckRowViewModel>(std::move(facts));
}

QString CheckRowViewModel::From() const {
    if (facts_.Here) return QStringLiteral("here");
    if (!facts_.Location.isNull()) return facts_.Location;
    return QStringLiteral("the collector");
}

}  // namespace wrenhold::desktop
