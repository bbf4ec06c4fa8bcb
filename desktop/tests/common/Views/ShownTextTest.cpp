#include "common/Views/ShownText.h"

#include <QString>
#include <gtest/gtest.h>

namespace wrenhold::desktop {
namespace {

const QString Ellipsis(QChar(0x2026));
// One character of two UTF-16 units.
const QString Emoji = QString::fromUtf8("\xF0\x9F\x98\x80");

TEST(ShownTextTest, CutsALongTextToItsLengthWithAnEllipsis) {
    struct Case {
        const char* name;
        QString text;
        std::size_t units;
        QString shown;
    };
    const QString line(static_cast<qsizetype>(ShownText::LineLength), QLatin1Char('a'));
    const Case cases[] = {
        {"short", QStringLiteral("Shop"), 10, QStringLiteral("Shop")},
        {"exactly the length", QStringLiteral("abcdef"), 6, QStringLiteral("abcdef")},
        {"one over", QStringLiteral("abcdefg"), 6, QStringLiteral("abcde") + Ellipsis},
        {"a character across the limit", QStringLiteral("abcd") + Emoji + QStringLiteral("xyz"), 6,
         QStringLiteral("abcd") + Ellipsis},
        {"a character before the ellipsis", QStringLiteral("abc") + Emoji + QStringLiteral("xyz"), 6,
         QStringLiteral("abc") + Emoji + Ellipsis},
        {"markup stays characters", QStringLiteral("<b>bold</b> and more"), 8, QStringLiteral("<b>bold") + Ellipsis},
        {"a line's length", line, ShownText::LineLength, line},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShownText::Cut(c.text, c.units), c.shown) << c.name;
    }
}

TEST(ShownTextTest, AFormShowsTheStartOfAHugeNameAndAShortOneWhole) {
    const QString huge = QStringLiteral("Shop ") + QString(5'000'000, QLatin1Char('x'));

    const QString line = ShownText::line(huge);
    EXPECT_EQ(static_cast<std::size_t>(line.size()), ShownText::LineLength);
    EXPECT_TRUE(line.startsWith(QStringLiteral("Shop xxx")));
    EXPECT_TRUE(line.endsWith(Ellipsis));

    const QString block = ShownText::block(huge);
    EXPECT_EQ(static_cast<std::size_t>(block.size()), ShownText::BlockLength);
    EXPECT_TRUE(block.endsWith(Ellipsis));

    EXPECT_EQ(ShownText::line(QStringLiteral("Shop")), QStringLiteral("Shop"));
    EXPECT_EQ(ShownText::block(QStringLiteral("Shop")), QStringLiteral("Shop"));
}

}  // namespace
}  // namespace wrenhold::desktop
