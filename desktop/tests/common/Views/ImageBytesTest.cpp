#include "common/Views/ImageBytes.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

namespace wrenhold::desktop {
namespace {

QByteArray Encoded(const char* format) {
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

TEST(ImageBytesTest, GivesAPngDataAddressForAPictureAndNothingOtherwise) {
    EXPECT_TRUE(ImageBytes::source({}).isEmpty());
    EXPECT_TRUE(ImageBytes::source(QByteArrayLiteral("photo 1")).isEmpty());
    // A picture's start without the rest of it.
    EXPECT_TRUE(ImageBytes::source(Encoded("PNG").left(20)).isEmpty());

    // The four kinds of picture a question may carry, and one more.
    for (const char* format : {"PNG", "JPEG", "WEBP", "BMP"}) {
        const QString source = ImageBytes::source(Encoded(format));
        ASSERT_TRUE(source.startsWith(QStringLiteral("data:image/png;base64,"))) << format;
        const QImage shown = QImage::fromData(
            QByteArray::fromBase64(source.mid(QStringLiteral("data:image/png;base64,").size()).toLatin1()), "PNG");
        EXPECT_EQ(shown.size(), QSize(3, 2)) << format;
    }
    // Qt reads GIF but does not write it: a one-pixel GIF, byte by byte.
    const QByteArray gif = QByteArray::fromHex(
        "47494638396101000100800000ffffff00000021f90401000000002c00000000010001000002024401003b");
    EXPECT_TRUE(ImageBytes::source(gif).startsWith(QStringLiteral("data:image/png;base64,")));
}

}  // namespace
}  // namespace wrenhold::desktop
