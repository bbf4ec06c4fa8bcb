#pragma once

#include "app/ViewModels/MonitorCardViewModel.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

namespace wrenhold::desktop {

// One block of the overview: a group's title, if the block has one, and its monitors' cards in
// the order they were given. Never changes once made.
class CardGroupViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A group comes from the overview.")
    Q_PROPERTY(QString title READ Title CONSTANT)
    Q_PROPERTY(bool hasTitle READ HasTitle CONSTANT)
    Q_PROPERTY(QList<QObject*> cards READ Cards CONSTANT)

public:
    // A null title makes an untitled block.
    CardGroupViewModel(QString title, std::vector<std::unique_ptr<MonitorCardViewModel>> cards,
                       QObject* parent = nullptr);
    ~CardGroupViewModel() override;

    [[nodiscard]] QString Title() const { return title_; }
    [[nodiscard]] bool HasTitle() const noexcept { return !title_.isNull(); }
    [[nodiscard]] QList<QObject*> Cards() const;
    [[nodiscard]] const std::vector<std::unique_ptr<MonitorCardViewModel>>& CardList() const noexcept { return cards_; }

private:
    QString title_;
    std::vector<std::unique_ptr<MonitorCardViewModel>> cards_;
};

}  // namespace wrenhold::desktop
