#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QtQml/qqmlregistration.h>

#include <cstddef>
#include <vector>

namespace wrenhold::desktop {

class ObjectListModel;

// Places the blocks of one conversation entry one under the other and lists only those near the part
// of the conversation on show, so that the panel makes items for them alone. An answer may hold
// thousands of blocks; an item for each (even one that lays out nothing) would make every hand-over
// of a streamed answer cost the length of the answer, while nobody sees them before scrolling back.
//
// A block's height is what its item measured, while that still holds, or else a guess from its text:
// the lines it wraps to at the width, at the height of a line and the width of an average character.
// Blocks only ever take their own height, so the places are stable: a block keeps its place until a
// block above it changes. Places are worked out again from the first block that changed, so an
// answer that grows at its end costs what it adds.
//
// The rows are the blocks from the first whose bottom reaches `shownFrom` to the last whose top is
// not past `shownTo` (in the blocks' own coordinates); with an `endReach` above 0 (for a view that
// follows the end of the blocks), the blocks that meet that last stretch of their height, reckoned
// from the height as it is placed, and those from `shownFrom` on where the view still lags behind
// the end (up to three reaches from it). The roles are "block" (the
// AssistantBlockViewModel), "blockTop" (its place) and "blockIndex" (its position among the blocks). As
// the part on show moves, rows come and go at the ends, so the items of the blocks that stay are
// kept. Qt thread only.
class AssistantBlockWindow : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(wrenhold::desktop::ObjectListModel* blocks READ Blocks WRITE SetBlocks NOTIFY blocksChanged)
    Q_PROPERTY(double width READ Width WRITE SetWidth NOTIFY widthChanged)
    Q_PROPERTY(double lineHeight READ LineHeight WRITE SetLineHeight NOTIFY lineHeightChanged)
    Q_PROPERTY(double characterWidth READ CharacterWidth WRITE SetCharacterWidth NOTIFY characterWidthChanged)
    Q_PROPERTY(double spacing READ Spacing WRITE SetSpacing NOTIFY spacingChanged)
    Q_PROPERTY(double shownFrom READ ShownFrom WRITE SetShownFrom NOTIFY shownFromChanged)
    Q_PROPERTY(double shownTo READ ShownTo WRITE SetShownTo NOTIFY shownToChanged)
    Q_PROPERTY(double endReach READ EndReach WRITE SetEndReach NOTIFY endReachChanged)
    Q_PROPERTY(double height READ Height NOTIFY heightChanged)

public:
    enum Roles { BlockRole = Qt::UserRole + 1, TopRole, BlockIndexRole };

    // What a code block adds to the lines of its text: its heading row and margins.
    static constexpr double CodeChrome = 40;
    // What every block adds to its text: the gap the block's item keeps below it.
    static constexpr double BlockChrome = 6;

    explicit AssistantBlockWindow(QObject* parent = nullptr);
    ~AssistantBlockWindow() override;

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] ObjectListModel* Blocks() const { return blocks_; }
    void SetBlocks(ObjectListModel* blocks);
    [[nodiscard]] double Width() const noexcept { return width_; }
    void SetWidth(double width);
    [[nodiscard]] double LineHeight() const noexcept { return lineHeight_; }
    void SetLineHeight(double height);
    [[nodiscard]] double CharacterWidth() const noexcept { return characterWidth_; }
    void SetCharacterWidth(double width);
    [[nodiscard]] double Spacing() const noexcept { return spacing_; }
    void SetSpacing(double spacing);
    [[nodiscard]] double ShownFrom() const noexcept { return shownFrom_; }
    void SetShownFrom(double from);
    [[nodiscard]] double ShownTo() const noexcept { return shownTo_; }
    void SetShownTo(double to);
    [[nodiscard]] double EndReach() const noexcept { return endReach_; }
    void SetEndReach(double reach);

    // The height of all blocks with the spacing between them.
    [[nodiscard]] double Height() const noexcept { return height_; }

    // Takes the height the item of the block at that position measured; kept for as long as the
    // block's text and the width stay as they are, or the block stays listed.
    Q_INVOKABLE void measure(int blockIndex, double height);

signals:
    void blocksChanged();
    void widthChanged();
    void lineHeightChanged();
    void characterWidthChanged();
    void spacingChanged();
    void shownFromChanged();
    void shownToChanged();
    void endReachChanged();
    void heightChanged();

private:
    struct Place {
        double Guess = 0;
        // Below 0 when the block's item has not measured it since its text or the width changed.
        double Measured = -1;

        [[nodiscard]] double Height() const noexcept { return Measured >= 0 ? Measured : Guess; }
    };

    // What a new value of a setting makes stale: every guess, every place, or only which rows are listed.
    enum class Redo { Guesses, Places, Rows };

    // Takes a setting's new value, works out again what it makes stale, then announces it.
    void Take(double& setting, double value, void (AssistantBlockWindow::*changed)(), Redo redo);
    [[nodiscard]] double GuessOf(int blockIndex) const;
    [[nodiscard]] bool IsListed(std::size_t blockIndex) const noexcept;
    // Guesses every block's height again; measures of blocks not listed are dropped, as they were
    // taken at another width or font.
    void GuessAll();
    // Takes every block anew from the list of blocks, with no rows listed.
    void Rebuild();
    void Inserted(int first, int last);
    void Removed(int first, int last);
    void Changed(int first, int last);
    // Works the places out again from the first that may have changed, then the rows.
    void Update();
    // One round of Update.
    void PlaceBlocks();
    void UpdateRows(std::size_t first, std::size_t end);

    // Cleared when the list is deleted.
    ObjectListModel* blocks_ = nullptr;
    std::vector<QMetaObject::Connection> connections_;
    double width_ = 0;
    double lineHeight_ = 17;
    double characterWidth_ = 7;
    double spacing_ = 0;
    double shownFrom_ = 0;
    double shownTo_ = 0;
    double endReach_ = 0;
    double height_ = 0;

    std::vector<Place> places_;
    // tops_[i] is the top of block i, and tops_[n] the bottom of the last block plus the spacing.
    std::vector<double> tops_{0};
    // Tops up to this position are right.
    std::size_t rightTops_ = 0;
    // The blocks listed as rows: from first_ up to end_; and the tops the rows were last given.
    std::size_t first_ = 0;
    std::size_t end_ = 0;
    std::vector<double> rowTops_;
    // Whether Update is running, and whether a change came meanwhile that it must place too.
    bool updating_ = false;
    bool again_ = false;
};

}  // namespace wrenhold::desktop
