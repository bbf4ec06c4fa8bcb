#include "common/Views/InlineCode.h"

#include <QColor>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextFragment>
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace wrenhold::desktop {
namespace {

const QColor Shade(0x2B, 0x2B, 0x2B);

// One piece of the rendered document: its text and whether it is drawn as code.
struct Piece {
    QString Text;
    bool IsCode = false;

    friend bool operator==(const Piece&, const Piece&) = default;
};

void PrintTo(const Piece& piece, std::ostream* out) {
    *out << (piece.IsCode ? "code \"" : "plain \"") << piece.Text.toStdString() << '"';
}

// The document Qt builds from the rich text, as pieces; fails the test on any link or image in it.
std::vector<Piece> Rendered(const QString& rich) {
    QTextDocument document;
    document.setHtml(rich);
    std::vector<Piece> pieces;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block != document.begin()) pieces.push_back({QStringLiteral("\n"), false});
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            EXPECT_FALSE(format.isAnchor()) << fragment.text().toStdString();
            EXPECT_FALSE(format.isImageFormat()) << fragment.text().toStdString();
            const bool code = format.background().style() != Qt::NoBrush;
            if (code) {
                EXPECT_EQ(format.background().color(), Shade);
                EXPECT_EQ(format.fontFamilies().toStringList().value(0), QStringLiteral("Cascadia Mono"));
                EXPECT_TRUE(format.fontFamilies().toStringList().contains(QStringLiteral("DejaVu Sans Mono")));
            }
            QString text = fragment.text();
            text.replace(QChar::LineSeparator, QLatin1Char('\n'));
            if (!pieces.empty() && pieces.back().IsCode == code && !(pieces.back().Text == QStringLiteral("\n"))) {
                pieces.back().Text += text;
            } else {
                pieces.push_back({text, code});
            }
        }
    }
    return pieces;
}

TEST(InlineCodeTest, TellsProseWithACodeSpanFromProseWithout) {
    const struct {
        const char* Text;
        bool HasCode;
    } cases[] = {
        {"Piece `ls -l` there.", true}, {"`x`", true},        {"a ` b", false},   {"a``b", false},
        {"", false},                  {"no marks", false},  {"`a` and `b", true}, {"``", false},
    };
    for (const auto& c : cases) EXPECT_EQ(InlineCode::hasCode(QString::fromUtf8(c.Text)), c.HasCode) << c.Text;
}

TEST(InlineCodeTest, DrawsTheCommandBetweenBackticksAsCodeAndTheWordsAroundItPlain) {
    EXPECT_EQ(Rendered(InlineCode::richText(QStringLiteral("Piece `ls -l` in the folder."), Shade)),
              (std::vector<Piece>{{QStringLiteral("Piece "), false},
                                {QStringLiteral("ls -l"), true},
                                {QStringLiteral(" in the folder."), false}}));
}

TEST(InlineCodeTest, ShowsAnUnclosedSecondPairAsWritten) {
    EXPECT_EQ(Rendered(InlineCode::richText(QStringLiteral("`a` then `b"), Shade)),
              (std::vector<Piece>{{QStringLiteral("a"), true}, {QStringLiteral(" then `b"), false}}));
}

TEST(InlineCodeTest, EscapesMarkupQuotesAndEntitiesInEverySpan) {
    const QString hostile = QStringLiteral(
        "<img src=\"http://127.0.0.1:9/x.png\"> & <a href='http://127.0.0.1:9/'>go</a> &amp; "
        "`<b>bold</b> \"q\" 'r' &lt;` end");
    const QString rich = InlineCode::richText(hostile, Shade);
    EXPECT_FALSE(rich.contains(QStringLiteral("<img")));
    EXPECT_FALSE(rich.contains(QStringLiteral("<a ")));
    EXPECT_FALSE(rich.contains(QStringLiteral("<b>")));
    EXPECT_FALSE(rich.contains(QStringLiteral("'r'")));
    EXPECT_TRUE(rich.contains(QStringLiteral("&amp;amp;")));
    EXPECT_EQ(Rendered(rich),
              (std::vector<Piece>{
                  {QStringLiteral("<img src=\"http://127.0.0.1:9/x.png\"> & <a href='http://127.0.0.1:9/'>go</a> "
                                  "&amp; "),
                   false},
                  {QStringLiteral("<b>bold</b> \"q\" 'r' &lt;"), true},
                  {QStringLiteral(" end"), false}}));
}

TEST(InlineCodeTest, KeepsLineBreaksAndRunsOfSpaces) {
    const std::vector<Piece> pieces = Rendered(InlineCode::richText(QStringLiteral("one\n  two `x`\nthree"), Shade));
    QString shown;
    for (const Piece& piece : pieces) shown += piece.Text;
    EXPECT_EQ(shown, QStringLiteral("one\n  two x\nthree"));
}

}  // namespace
}  // namespace wrenhold::desktop
