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

    for (const char* format : {"PNG", "JPEG", "BMP"}) {
        const QString source = ImageBytes::source(Encoded(format));
        ASSERT_TRUE(source.startsWith(QStringLiteral("data:image/png;base64,"))) << format;
        const QImage shown = QImage::fromData(
            QByteArray::fromBase64(source.mid(QStringLiteral("data:image/png;base64,").size()).toLatin1()), "PNG");
        EXPECT_EQ(shown.size(), QSize(3, 2)) << format;
    }
}

}  // namespace
}  // namespace wrenhold::desktop
