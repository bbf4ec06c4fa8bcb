#include "app/ViewModels/OverviewViewModel.h"

#include "app/ViewModels/CardGroupViewModel.h"
#include "core/text/Text.h"
#include "engine/project/OndrelCheck.h"

#include <QCollator>

#include <algorithm>
#include <string>
#include <unordered_map>

namespace wrenhold::desktop {
namespace {

// The rows of one group, in the order they came, under the name its first monitor writes.
struct Group {
    QString Name;
    std::vector<MonitorRowViewModel*> Rows;
};

// Groups the rows by their monitors' groups, ignoring case, at one hashed look-up per row. The group
// of monitors without one (the empty name) is among them when any row has no group.
std::vector<Group> Grouped(std::span<MonitorRowViewModel* const> rows) {
    std::vector<Group> groups;
    std::unordered_map<std::string, std::size_t> byName;
    for (MonitorRowViewModel* row : rows) {
        const std::string& name = row->Monitor().Group.value_or(std::string());
        const auto [found, added] = byName.try_emplace(text::FoldCase(name), groups.size());
        if (added) groups.push_back({QString::fromStdString(name), {}});
        groups[found->second].Rows.push_back(row);
    }
    return groups;
}

// Named groups in the user's alphabetical order ignoring case, the group of the empty name last.
void Order(std::vector<Group>& groups) {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(groups.begin(), groups.end(), [&collator](const Group& a, const Group& b) {
        if (a.Name.isEmpty() || b.Name.isEmpty()) return !a.Name.isEmpty() && b.Name.isEmpty();
        return collator.compare(a.Name, b.Name) < 0;
    });
}

QString NoteOf(std::span<MonitorRowViewModel* const> rows, const StoredLinesMap* stored, StoreReading reading) {
    if (rows.empty()) return QStringLiteral("The project has no monitors.");
    if (stored) {
        return QStringLiteral(
            "Each monitor as the collector last saw it, with its response time over the last hour and its ondrel "
            "over the last 30 days from the history store. Click a monitor for its checks.");
    }
    const bool checked = std::ranges::any_of(rows, [](const MonitorRowViewModel* row) { return row->Check().has_value(); });
    const QString seen = checked ? QStringLiteral("Each monitor as the checks run here found it.")
                                 : QStringLiteral("Check all to see how each monitor is.");
    switch (reading) {
        case StoreReading::NotRead:
            return seen + QStringLiteral(" The history store has not been read yet: Refresh reads it.");
        case StoreReading::Failed:
            return seen + QStringLiteral(" The history store could not be read; Refresh tries again.");
        case StoreReading::Read:
            return seen;
        case StoreReading::NoStore:
            break;
    }
    return seen + QStringLiteral(" Set a history store to keep every check.");
}

// A card's response-time line and newest response time: the stored ones when the store has some,
// else the row's own; the store's availability goes on the row itself.
struct CardLine {
    QList<QPointF> Points;
    QString Response;
};

CardLine LineOf(MonitorRowViewModel& row, const StoredLinesMap* stored) {
    const StoredLines* lines = nullptr;
    if (stored) {
        if (const auto found = stored->find(row.Key()); found != stored->end()) lines = &found->second;
    }
    if (lines) row.ShowOndrel(lines->Ondrel);

    QList<QPointF> points;
    std::optional<double> newest;
    if (lines && !lines->Responses.empty()) {
        points = Sparkline::Of(lines->Responses);
        newest = lines->Responses.back().Value;
    } else {
        points = Sparkline::Of(row.Responses());
        if (!row.Responses().empty()) newest = row.Responses().back().Value;
    }
    QString response =
        newest ? QString::fromStdString(ondrel::OndrelCheck::Milliseconds(*newest)) : QStringLiteral("-");
    return {std::move(points), std::move(response)};
}

// Whether the blocks hold the groups' rows, in order, under the groups' titles.
bool ShowsBlocks(const ObjectListModel& blocks, const std::vector<Group>& groups) {
    if (static_cast<std::size_t>(blocks.count()) != groups.size()) return false;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const auto* block = qobject_cast<const CardGroupViewModel*>(blocks.at(static_cast<int>(i)));
        const Group& group = groups[i];
        if (block->HasTitle() == group.Name.isNull() || block->Title() != group.Name) return false;
        const auto& cards = block->CardList();
        if (!std::ranges::equal(cards, group.Rows, {}, &MonitorCardViewModel::Row)) return false;
    }
    return true;
}

}  // namespace

OverviewViewModel::OverviewViewModel(QObject* parent) : ViewModelBase(parent), groups_(this), latestAlerts_(this) {}

OverviewViewModel::~OverviewViewModel() = default;

void OverviewViewModel::Show(std::span<MonitorRowViewModel* const> rows, const StoredLinesMap* stored,
                             const MonitorCardViewModel::OpenAction& open) {
    const bool anyGroup =
        std::ranges::any_of(rows, [](const MonitorRowViewModel* row) { return row->Monitor().Group.has_value(); });
    std::vector<Group> groups = Grouped(rows);
    Order(groups);
    for (Group& group : groups) {
        if (anyGroup) {
            if (group.Name.isEmpty()) group.Name = QStringLiteral("Other monitors");
        } else {
            group.Name = QString();
        }
    }

    if (ShowsBlocks(groups_, groups)) {
        for (int i = 0; i < groups_.count(); ++i) {
            for (const auto& card : qobject_cast<CardGroupViewModel*>(groups_.at(i))->CardList()) {
                CardLine line = LineOf(*card->Row(), stored);
                card->ShowLine(std::move(line.Points), std::move(line.Response));
            }
        }
    } else {
        std::vector<std::unique_ptr<QObject>> blocks;
        blocks.reserve(groups.size());
        for (const Group& group : groups) {
            std::vector<std::unique_ptr<MonitorCardViewModel>> cards;
            cards.reserve(group.Rows.size());
            for (MonitorRowViewModel* row : group.Rows) cards.push_back(CardOf(*row, stored, open));
            blocks.push_back(std::make_unique<CardGroupViewModel>(group.Name, std::move(cards)));
        }
        groups_.Replace(std::move(blocks));
    }

    note_ = NoteOf(rows, stored, reading_);
    emit noteChanged();
}

void OverviewViewModel::ShowAlerts(const std::optional<std::vector<monitor::alerts::AlertState>>& alerts,
                                   std::chrono::system_clock::time_point now,
                                   const LatestAlertViewModel::OpenAction& open) {
    std::vector<const monitor::alerts::AlertState*> newestFirst;
    if (alerts) {
        newestFirst.reserve(alerts->size());
        for (const auto& alert : *alerts) newestFirst.push_back(&alert);
    }
    std::ranges::stable_sort(newestFirst, std::ranges::greater(), &monitor::alerts::AlertState::UpdatedUtc);

    std::vector<std::unique_ptr<QObject>> lines;
    lines.reserve(newestFirst.size());
    for (const auto* alert : newestFirst) lines.push_back(std::make_unique<LatestAlertViewModel>(*alert, now, open));
    latestAlerts_.Replace(std::move(lines));

    hasAlerts_ = alerts.has_value();
    reading_ = alerts ? StoreReading::Read : StoreReading::NoStore;
    emit alertsChanged();
}

void OverviewViewModel::ShowUnread(StoreReading reading) {
    latestAlerts_.Clear();
    hasAlerts_ = true;
    reading_ = reading;
    emit alertsChanged();
}

QString OverviewViewModel::AlertsNote() const {
    switch (reading_) {
        case StoreReading::NotRead:
            return QStringLiteral("Not read yet: Refresh reads the alerts from the history store.");
        case StoreReading::Failed:
            return QStringLiteral("The alerts could not be read; the error line says why.");
        case StoreReading::NoStore:
        case StoreReading::Read:
            break;
    }
    return QStringLiteral("No alerts in the last 24 hours.");
}

std::unique_ptr<MonitorCardViewModel> OverviewViewModel::CardOf(MonitorRowViewModel& row,
                                                                const StoredLinesMap* stored,
                                                                const MonitorCardViewModel::OpenAction& open) {
    CardLine line = LineOf(row, stored);
    return std::make_unique<MonitorCardViewModel>(open, &row, std::move(line.Points), std::move(line.Response));
}

}  // namespace wrenhold::desktop
