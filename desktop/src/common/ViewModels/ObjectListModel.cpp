#include "common/ViewModels/ObjectListModel.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <QSet>

#include <algorithm>
#include <functional>
#include <utility>

namespace wrenhold::desktop {
namespace {

// Hears the signals of one row and calls back. The row is known when connecting, so the list never
// asks Qt for the sender, which walks every connection made to the list: once per signal, that
// walk made a run of checks over many rows cost the square of their number.
class RowWatch : public QObject {
    Q_OBJECT

public:
    explicit RowWatch(std::function<void()> changed) : changed_(std::move(changed)) {}

public slots:
    void Changed() { changed_(); }

private:
    std::function<void()> changed_;
};

}  // namespace

ObjectListModel::ObjectListModel(QObject* parent) : QAbstractListModel(parent) {}

ObjectListModel::~ObjectListModel() = default;

int ObjectListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant ObjectListModel::data(const QModelIndex& index, int role) const {
    if (role != ItemRole || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    return QVariant::fromValue(at(index.row()));
}

QHash<int, QByteArray> ObjectListModel::roleNames() const { return {{ItemRole, "item"}}; }

int ObjectListModel::indexOf(const QObject* row) const { return positions_.value(row, -1); }

void ObjectListModel::Replace(std::vector<std::unique_ptr<QObject>> rows) {
    const bool countChanges = rows.size() != rows_.size();
    beginResetModel();
    // The old rows stay alive until the views have let go of them.
    std::vector<std::unique_ptr<QObject>> old = std::exchange(rows_, std::move(rows));
    watches_.clear();
    Renumber();
    for (const std::unique_ptr<QObject>& row : rows_) Watch(*row);
    endResetModel();
    if (countChanges) emit countChanged();
}

void ObjectListModel::Append(std::unique_ptr<QObject> row) {
    std::vector<std::unique_ptr<QObject>> rows;
    rows.push_back(std::move(row));
    Append(std::move(rows));
}

void ObjectListModel::Append(std::vector<std::unique_ptr<QObject>> rows) {
    if (rows.empty()) return;
    const int first = count();
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    for (std::unique_ptr<QObject>& row : rows) {
        positions_.insert(row.get(), count());
        Watch(*row);
        rows_.push_back(std::move(row));
    }
    endInsertRows();
    emit countChanged();
}

void ObjectListModel::Prepend(std::unique_ptr<QObject> row) {
    beginInsertRows({}, 0, 0);
    Watch(*row);
    // Added at the end and turned to the top: GCC 12 warns of a null dereference in insert at the front.
    rows_.push_back(std::move(row));
    std::rotate(rows_.rbegin(), rows_.rbegin() + 1, rows_.rend());
    Renumber();
    endInsertRows();
    emit countChanged();
}

std::unique_ptr<QObject> ObjectListModel::Take(const QObject& row) {
    const int position = indexOf(&row);
    if (position < 0) return nullptr;
    beginRemoveRows({}, position, position);
    const auto at = rows_.begin() + position;
    std::unique_ptr<QObject> taken = std::move(*at);
    rows_.erase(at);
    Renumber();
    Forget(*taken);
    endRemoveRows();
    emit countChanged();
    return taken;
}

std::vector<std::unique_ptr<QObject>> ObjectListModel::TakeAll() {
    const bool countChanges = !rows_.empty();
    beginResetModel();
    std::vector<std::unique_ptr<QObject>> rows = std::exchange(rows_, {});
    positions_.clear();
    watches_.clear();
    endResetModel();
    if (countChanges) emit countChanged();
    return rows;
}

void ObjectListModel::Renumber() {
    positions_.clear();
    for (std::size_t i = 0; i < rows_.size(); ++i) positions_.insert(rows_[i].get(), static_cast<int>(i));
}

void ObjectListModel::RowChanged(const QObject& row) {
    const int position = indexOf(&row);
    if (position < 0) return;
    const QModelIndex changed = index(position);
    emit dataChanged(changed, changed, {ItemRole});
}

// Every notifying signal of the row reports the row as changed, each signal once however many
// properties share it.
void ObjectListModel::Watch(QObject& row) {
    auto watch = std::make_unique<RowWatch>([this, &row] { RowChanged(row); });
    static const QMetaMethod changed =
        RowWatch::staticMetaObject.method(RowWatch::staticMetaObject.indexOfSlot("Changed()"));
    const QMetaObject* type = row.metaObject();
    QSet<int> watched;
    for (int i = 0; i < type->propertyCount(); ++i) {
        const QMetaProperty property = type->property(i);
        if (!property.hasNotifySignal() || watched.contains(property.notifySignalIndex())) continue;
        watched.insert(property.notifySignalIndex());
        connect(&row, property.notifySignal(), watch.get(), changed);
    }
    watches_[&row] = std::move(watch);
}

// Dropping the watch drops its connections.
void ObjectListModel::Forget(const QObject& row) { watches_.erase(&row); }

}  // namespace wrenhold::desktop

#include "ObjectListModel.moc"
