#include "common/Clipboard/ClipboardWriter.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <gtest/gtest.h>

#include <string>

namespace wrenhold::desktop {
namespace {

class ClipboardWriterTest : public ::testing::TestWithParam<std::string> {};

TEST_P(ClipboardWriterTest, PutsTheTextOnTheClipboardMarkedAsASecret) {
    QGuiApplication::clipboard()->setText(QStringLiteral("what was there before"));
    EXPECT_TRUE(ClipboardWriter::SetText(GetParam()));
    const QMimeData* held = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->text().toStdString(), GetParam());
    EXPECT_EQ(held->data(QStringLiteral("x-kde-passwordManagerHint")), QByteArray("secret"));
}

INSTANTIATE_TEST_SUITE_P(Texts, ClipboardWriterTest,
                         ::testing::Values(std::string(), std::string("hb_7Kq2-token"),
                                           // beyond the basic plane, and a line break of a command line
                                           std::string("caf\xc3\xa9 \xf0\x9f\x98\x80\r\ncurl -fsS 'https://x'")));

}  // namespace
}  // namespace wrenhold::desktop
