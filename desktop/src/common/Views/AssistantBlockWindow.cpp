#include "common/Views/AssistantBlockWindow.h"

#include "common/ViewModels/AssistantBlockViewModel.h"
#include "common/ViewModels/ObjectListModel.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace wrenhold::desktop {
namespace {

// The lines a text wraps to with that many characters on a line (none: only at its line feeds).
double LinesOf(const QString& text, double perLine) {
    double lines = 0;
    qsizetype start = 0;
    while (true) {
        const qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        const auto length = static_cast<double>((end < 0 ? text.size() : end) - start);
        lines += perLine > 0 ? std::max(1.0, std::ceil(length / perLine)) : 1.0;
        if (end < 0) return lines;
        start = end + 1;
    }
}

}  // namespace

AssistantBlockWindow::AssistantBlockWindow(QObject* parent) : QAbstractListModel(parent) {}

AssistantBlockWindow::~AssistantBlockWindow() = default;

int AssistantBlockWindow::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(end_ - first_);
}

QVariant AssistantBlockWindow::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || blocks_ == nullptr) return {};
    const std::size_t block = first_ + static_cast<std::size_t>(index.row());
    switch (role) {
        case BlockRole:
            return QVariant::fromValue(blocks_->at(static_cast<int>(block)));
        case TopRole:
            return tops_[block];
        case BlockIndexRole:
            return static_cast<int>(block);
        default:
            return {};
    }
}

QHash<int, QByteArray> AssistantBlockWindow::roleNames() const {
    return {{BlockRole, "block"}, {TopRole, "blockTop"}, {BlockIndexRole, "blockIndex"}};
}

void AssistantBlockWindow::SetBlocks(ObjectListModel* blocks) {
    if (blocks == blocks_) return;
    for (const QMetaObject::Connection& connection : connections_) disconnect(connection);
    connections_.clear();
    blocks_ = blocks;
    if (blocks_ != nullptr) {
        connections_ = {
            connect(blocks_, &QAbstractItemModel::rowsInserted, this,
                    [this](const QModelIndex&, int first, int last) { Inserted(first, last); }),
            connect(blocks_, &QAbstractItemModel::rowsRemoved, this,
                    [this](const QModelIndex&, int first, int last) { Removed(first, last); }),
            connect(blocks_, &QAbstractItemModel::dataChanged, this,
                    [this](const QModelIndex& from, const QModelIndex& to) { Changed(from.row(), to.row()); }),
            connect(blocks_, &QAbstractItemModel::modelReset, this, [this] { Rebuild(); }),
            // A list deleted under the window leaves it with no blocks.
            connect(blocks_, &QObject::destroyed, this,
                    [this] {
                        blocks_ = nullptr;
                        connections_.clear();
                        Rebuild();
                    }),
        };
    }
    Rebuild();
    emit blocksChanged();
}

void AssistantBlockWindow::SetWidth(double width) { Take(width_, width, &AssistantBlockWindow::widthChanged, Redo::Guesses); }

void AssistantBlockWindow::SetLineHeight(double height) {
    Take(lineHeight_, height, &AssistantBlockWindow::lineHeightChanged, Redo::Guesses);
}

void AssistantBlockWindow::SetCharacterWidth(double width) {
    Take(characterWidth_, width, &AssistantBlockWindow::characterWidthChanged, Redo::Guesses);
}

void AssistantBlockWindow::SetSpacing(double spacing) {
    Take(spacing_, spacing, &AssistantBlockWindow::spacingChanged, Redo::Places);
}

void AssistantBlockWindow::SetShownFrom(double from) {
    Take(shownFrom_, from, &AssistantBlockWindow::shownFromChanged, Redo::Rows);
}

void AssistantBlockWindow::SetShownTo(double to) { Take(shownTo_, to, &AssistantBlockWindow::shownToChanged, Redo::Rows); }

void AssistantBlockWindow::SetEndReach(double reach) {
    Take(endReach_, reach, &AssistantBlockWindow::endReachChanged, Redo::Rows);
}

void AssistantBlockWindow::Take(double& setting, double value, void (AssistantBlockWindow::*changed)(), Redo redo) {
    if (value == setting) return;
    setting = value;
    switch (redo) {
        case Redo::Guesses:
            GuessAll();
            break;
        case Redo::Places:
            rightTops_ = 0;
            Update();
            break;
        case Redo::Rows:
            Update();
            break;
    }
    emit(this->*changed)();
}

void AssistantBlockWindow::measure(int blockIndex, double height) {
    if (blockIndex < 0 || static_cast<std::size_t>(blockIndex) >= places_.size() || height < 0) return;
    Place& place = places_[static_cast<std::size_t>(blockIndex)];
    if (place.Measured == height) return;
    place.Measured = height;
    rightTops_ = std::min(rightTops_, static_cast<std::size_t>(blockIndex));
    Update();
}

double AssistantBlockWindow::GuessOf(int blockIndex) const {
    const auto* block = qobject_cast<const AssistantBlockViewModel*>(blocks_->at(blockIndex));
    if (block == nullptr) return BlockChrome;
    const double perLine = characterWidth_ > 0 && width_ > 0 ? std::floor(width_ / characterWidth_) : 0;
    const double text = LinesOf(block->Text(), std::max(perLine, 1.0)) * lineHeight_;
    return (block->IsCode() ? text + CodeChrome : text) + BlockChrome;
}

bool AssistantBlockWindow::IsListed(std::size_t blockIndex) const noexcept {
    return blockIndex >= first_ && blockIndex < end_;
}

void AssistantBlockWindow::GuessAll() {
    for (std::size_t i = 0; i < places_.size(); ++i) {
        places_[i].Guess = GuessOf(static_cast<int>(i));
        if (!IsListed(i)) places_[i].Measured = -1;
    }
    rightTops_ = 0;
    Update();
}

void AssistantBlockWindow::Rebuild() {
    beginResetModel();
    places_.clear();
    first_ = end_ = 0;
    rowTops_.clear();
    if (blocks_ != nullptr) {
        places_.resize(static_cast<std::size_t>(blocks_->count()));
        for (std::size_t i = 0; i < places_.size(); ++i) places_[i].Guess = GuessOf(static_cast<int>(i));
    }
    rightTops_ = 0;
    endResetModel();
    Update();
}

void AssistantBlockWindow::Inserted(int first, int last) {
    const auto at = static_cast<std::size_t>(first);
    // Blocks inserted before or among the listed ones change what the rows stand for.
    if (at < end_) {
        Rebuild();
        return;
    }
    places_.insert(places_.begin() + first, static_cast<std::size_t>(last - first + 1), Place{});
    for (int i = first; i <= last; ++i) places_[static_cast<std::size_t>(i)].Guess = GuessOf(i);
    rightTops_ = std::min(rightTops_, at);
    Update();
}

void AssistantBlockWindow::Removed(int first, int last) {
    const auto at = static_cast<std::size_t>(first);
    if (at < end_) {
        Rebuild();
        return;
    }
    places_.erase(places_.begin() + first, places_.begin() + last + 1);
    rightTops_ = std::min(rightTops_, at);
    Update();
}

void AssistantBlockWindow::Changed(int first, int last) {
    for (int i = first; i <= last; ++i) {
        Place& place = places_[static_cast<std::size_t>(i)];
        place.Guess = GuessOf(i);
        // A listed block's item measures it again when its height changes.
        if (!IsListed(static_cast<std::size_t>(i))) place.Measured = -1;
    }
    rightTops_ = std::min(rightTops_, static_cast<std::size_t>(first));
    Update();
}

void AssistantBlockWindow::Update() {
    // The items of rows put in measure their blocks at once, from within the row change; their
    // measures are taken here, in turn, until the places hold still.
    if (updating_) {
        again_ = true;
        return;
    }
    updating_ = true;
    do {
        again_ = false;
        PlaceBlocks();
    } while (again_);
    updating_ = false;
}

void AssistantBlockWindow::PlaceBlocks() {
    const std::size_t count = places_.size();
    tops_.resize(count + 1);
    for (std::size_t i = rightTops_; i < count; ++i) tops_[i + 1] = tops_[i] + places_[i].Height() + spacing_;
    rightTops_ = count;
    const double height = count == 0 ? 0 : tops_[count] - spacing_;

    // The first block whose bottom reaches the start of the part listed, and the first after it whose
    // top is past its end.
    // Following the end, the part the view shows may still be where the end was before its next
    // layout: that part is listed too, up to a little more than the reach again above it.
    const bool atEnd = endReach_ > 0;
    const double from = atEnd ? std::max(std::min(shownFrom_, height - endReach_), height - 3 * endReach_) : shownFrom_;
    const double to = atEnd ? height : shownTo_;
    const auto tops = tops_.cbegin();
    const auto first = static_cast<std::size_t>(
        std::distance(tops + 1, std::lower_bound(tops + 1, tops_.cend(), from + spacing_)));
    const auto end = std::max(
        first, static_cast<std::size_t>(std::distance(tops, std::upper_bound(tops, tops + static_cast<std::ptrdiff_t>(count), to))));
    UpdateRows(first, end);

    if (height != height_) {
        height_ = height;
        emit heightChanged();
    }
}

void AssistantBlockWindow::UpdateRows(std::size_t first, std::size_t end) {
    const auto row = [this](std::size_t block) { return static_cast<int>(block - first_); };
    if (first >= end_ || end <= first_ || first == end) {
        // Nothing listed stays: the rows are all taken out, then the new ones put in.
        if (end_ > first_) {
            beginRemoveRows({}, 0, row(end_) - 1);
            first_ = end_ = 0;
            rowTops_.clear();
            endRemoveRows();
        }
        if (first < end) {
            beginInsertRows({}, 0, static_cast<int>(end - first) - 1);
            first_ = first;
            end_ = end;
            rowTops_.assign(tops_.begin() + static_cast<std::ptrdiff_t>(first), tops_.begin() + static_cast<std::ptrdiff_t>(end));
            endInsertRows();
        }
        return;
    }
    if (end < end_) {
        beginRemoveRows({}, row(end), row(end_) - 1);
        end_ = end;
        rowTops_.resize(end_ - first_);
        endRemoveRows();
    }
    if (first > first_) {
        beginRemoveRows({}, 0, row(first) - 1);
        rowTops_.erase(rowTops_.begin(), rowTops_.begin() + row(first));
        first_ = first;
        endRemoveRows();
    }
    // The rows that stay are told of a new place.
    for (std::size_t block = first_; block < end_; ++block) {
        double& shown = rowTops_[block - first_];
        if (shown == tops_[block]) continue;
        shown = tops_[block];
        const QModelIndex changed = index(row(block));
        emit dataChanged(changed, changed, {TopRole});
    }
    if (end > end_) {
        beginInsertRows({}, row(end_), row(end) - 1);
        rowTops_.insert(rowTops_.end(), tops_.begin() + static_cast<std::ptrdiff_t>(end_), tops_.begin() + static_cast<std::ptrdiff_t>(end));
        end_ = end;
        endInsertRows();
    }
    if (first < first_) {
        beginInsertRows({}, 0, static_cast<int>(first_ - first) - 1);
        rowTops_.insert(rowTops_.begin(), tops_.begin() + static_cast<std::ptrdiff_t>(first), tops_.begin() + static_cast<std::ptrdiff_t>(first_));
        first_ = first;
        endInsertRows();
    }
}

}  // namespace wrenhold::desktop
