#include "app/Views/OverviewLines.h"

#include "app/ViewModels/CardGroupViewModel.h"

#include <QList>

#include <algorithm>
#include <utility>

namespace wrenhold::desktop {

OverviewLines::OverviewLines(QObject* parent) : QAbstractListModel(parent) {}

OverviewLines::~OverviewLines() = default;

int OverviewLines::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant OverviewLines::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const Line& line = lines_[static_cast<std::size_t>(index.row())];
    switch (role) {
        case GroupRole:
            return QVariant::fromValue(line.Group);
        case CardsRole: {
            const auto& cards = line.Group->CardList();
            QList<QObject*> shown;
            shown.reserve(line.Count);
            for (int i = line.First; i < line.First + line.Count; ++i) {
                shown.append(cards[static_cast<std::size_t>(i)].get());
            }
            return QVariant::fromValue(shown);
        }
        case FirstRole:
            return line.First == 0;
        case LastRole:
            return static_cast<std::size_t>(line.First + line.Count) == line.Group->CardList().size();
        default:
            return {};
    }
}

QHash<int, QByteArray> OverviewLines::roleNames() const {
    return {{GroupRole, "group"}, {CardsRole, "cards"}, {FirstRole, "first"}, {LastRole, "last"}};
}

void OverviewLines::SetGroups(ObjectListModel* groups) {
    if (groups_ == groups) return;
    if (groups_) groups_->disconnect(this);
    groups_ = groups;
    if (groups_) {
        // The overview refills its groups as a whole; a row added or taken is taken the same way.
        connect(groups_, &QAbstractItemModel::modelReset, this, &OverviewLines::Remake);
        connect(groups_, &QAbstractItemModel::rowsInserted, this, &OverviewLines::Remake);
        connect(groups_, &QAbstractItemModel::rowsRemoved, this, &OverviewLines::Remake);
        connect(groups_, &QObject::destroyed, this, &OverviewLines::Remake);
    }
    Remake();
    emit groupsChanged();
}

void OverviewLines::SetCardsPerLine(int cardsPerLine) {
    cardsPerLine = std::max(cardsPerLine, 1);
    if (cardsPerLine_ == cardsPerLine) return;
    cardsPerLine_ = cardsPerLine;
    Reflow();
    emit cardsPerLineChanged();
}

void OverviewLines::classBegin() { complete_ = false; }

void OverviewLines::componentComplete() {
    complete_ = true;
    Remake();
}

std::vector<OverviewLines::Line> OverviewLines::Cut() const {
    std::vector<Line> lines;
    const ObjectListModel* groups = groups_.get();
    if (!complete_ || !groups) return lines;
    for (int g = 0; g < groups->count(); ++g) {
        auto* group = qobject_cast<CardGroupViewModel*>(groups->at(g));
        if (!group) continue;
        const int cards = static_cast<int>(group->CardList().size());
        for (int first = 0; first < cards; first += cardsPerLine_) {
            lines.push_back({group, first, std::min(cardsPerLine_, cards - first)});
        }
    }
    return lines;
}

void OverviewLines::Remake() {
    const int before = count();
    beginResetModel();
    lines_ = Cut();
    endResetModel();
    if (count() != before) emit countChanged();
}

void OverviewLines::Reflow() {
    std::vector<Line> lines = Cut();
    const int before = count();
    const int after = static_cast<int>(lines.size());
    if (after < before) {
        beginRemoveRows({}, after, before - 1);
        lines_ = std::move(lines);
        endRemoveRows();
    } else if (after > before) {
        beginInsertRows({}, before, after - 1);
        lines_ = std::move(lines);
        endInsertRows();
    } else {
        lines_ = std::move(lines);
    }
    if (const int kept = std::min(before, after); kept > 0) emit dataChanged(index(0), index(kept - 1));
    if (after != before) emit countChanged();
}

}  // namespace wrenhold::desktop
