#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <unordered_map>
#include <vector>

namespace wrenhold::desktop {

// A list of row view models for the forms' list views. The list owns its rows. A row that changes
// one of its notified properties is reported as a change of that row's data (dataChanged), so views
// update the row in place; only Replace and Clear reset the list. The one role, "item", gives the
// row object.
class ObjectListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A list comes from its view model.")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Roles { ItemRole = Qt::UserRole + 1 };

    explicit ObjectListModel(QObject* parent = nullptr);
    ~ObjectListModel() override;

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] int count() const noexcept { return static_cast<int>(rows_.size()); }
    [[nodiscard]] bool empty() const noexcept { return rows_.empty(); }
    [[nodiscard]] QObject* at(int row) const { return rows_.at(static_cast<std::size_t>(row)).get(); }

    // The row's position, or -1 when the row is not in this list (or is none).
    [[nodiscard]] Q_INVOKABLE int indexOf(const QObject* row) const;

    // Puts these rows in place of all the list held; the old rows are deleted.
    void Replace(std::vector<std::unique_ptr<QObject>> rows);
    void Clear() { Replace({}); }

    // Adds one row at the end.
    void Append(std::unique_ptr<QObject> row);
    // Adds rows at the end, in order, as one insertion: a view then takes them in one step.
    void Append(std::vector<std::unique_ptr<QObject>> rows);
    // Adds one row at the top.
    void Prepend(std::unique_ptr<QObject> row);
    // Takes the row out of the list and hands it to the caller; none when the row is not in it.
    [[nodiscard]] std::unique_ptr<QObject> Take(const QObject& row);
    // Empties the list and hands its rows to the caller, in order.
    [[nodiscard]] std::vector<std::unique_ptr<QObject>> TakeAll();

signals:
    void countChanged();

private:
    // Starts reporting the row's changes; Forget stops it.
    void Watch(QObject& row);
    void Forget(const QObject& row);
    void RowChanged(const QObject& row);
    // Numbers the rows anew after a change of their order.
    void Renumber();

    std::vector<std::unique_ptr<QObject>> rows_;
    QHash<const QObject*, int> positions_;
    // One per row: what hears the row's signals and names the row that sent them.
    std::unordered_map<const QObject*, std::unique_ptr<QObject>> watches_;
};

}  // namespace wrenhold::desktop
