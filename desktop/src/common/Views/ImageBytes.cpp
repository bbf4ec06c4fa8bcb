#include "common/Views/ImageBytes.h"

#include <QBuffer>
#include <QImage>

namespace wrenhold::desktop {

QString ImageBytes::source(const QByteArray& bytes) {
    if (bytes.isEmpty()) return {};
    const QImage image = QImage::fromData(bytes);
    if (image.isNull()) return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return {};
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

}  // namespace wrenhold::desktop
