#include "app/ViewModels/CardGroupViewModel.h"

namespace wrenhold::desktop {

CardGroupViewModel::CardGroupViewModel(QString title, std::vector<std::unique_ptr<MonitorCardViewModel>> cards,
                                       QObject* parent)
    : QObject(parent), title_(std::move(title)), cards_(std::move(cards)) {}

CardGroupViewModel::~CardGroupViewModel() = default;

QList<QObject*> CardGroupViewModel::Cards() const {
    QList<QObject*> cards;
    cards.reserve(static_cast<qsizetype>(cards_.size()));
    for (const auto& card : cards_) cards.append(card.get());
    return cards;
}

}  // namespace wrenhold::desktop
