#pragma once

#include "common/ViewModels/ObjectListModel.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace wrenhold::desktop {

class CardGroupViewModel;

// The overview's groups of cards cut into lines of at most `cardsPerLine` cards, for one list view
// that makes only the lines in sight: each group gives one line after another, in order, and a
// group's cards keep their order across its lines. A line knows its group (for the title over its
// first line) and whether it begins or ends the group. The lines are made again when the groups
// change; a new number of cards per line re-flows them without a reset, so the view keeps its place
// and its delegates. A change of a card's own data is no change of the lines.
class OverviewLines : public QAbstractListModel, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(wrenhold::desktop::ObjectListModel* groups READ Groups WRITE SetGroups NOTIFY groupsChanged)
    Q_PROPERTY(int cardsPerLine READ CardsPerLine WRITE SetCardsPerLine NOTIFY cardsPerLineChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Roles { GroupRole = Qt::UserRole + 1, CardsRole, FirstRole, LastRole };

    explicit OverviewLines(QObject* parent = nullptr);
    ~OverviewLines() override;

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    // The overview's list of CardGroupViewModel rows; none shows no lines.
    [[nodiscard]] ObjectListModel* Groups() const { return groups_; }
    void SetGroups(ObjectListModel* groups);
    // At least 1; a smaller number counts as 1.
    [[nodiscard]] int CardsPerLine() const noexcept { return cardsPerLine_; }
    void SetCardsPerLine(int cardsPerLine);

    [[nodiscard]] int count() const noexcept { return static_cast<int>(lines_.size()); }

    // QML sets the properties first and the lines are cut once, when the form is complete.
    void classBegin() override;
    void componentComplete() override;

signals:
    void groupsChanged();
    void cardsPerLineChanged();
    void countChanged();

private:
    // `Count` cards of `Group`, from its card at `First`.
    struct Line {
        CardGroupViewModel* Group = nullptr;
        int First = 0;
        int Count = 0;
    };

    [[nodiscard]] std::vector<Line> Cut() const;
    // Cuts the lines anew after a change of the groups.
    void Remake();
    // Cuts the lines anew at another width: the lines that stay are reported changed, the rest
    // added or removed.
    void Reflow();

    QPointer<ObjectListModel> groups_;
    int cardsPerLine_ = 1;
    bool complete_ = true;
    std::vector<Line> lines_;
};

}  // namespace wrenhold::desktop
