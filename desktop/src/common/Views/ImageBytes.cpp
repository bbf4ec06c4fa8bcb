#include "common/Views/ImageBytes.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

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

QImage ImageBytes::Thumbnail(const QByteArray& bytes, QSize cover) {
    if (bytes.isEmpty()) return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (size.isValid() && size.width() > cover.width() && size.height() > cover.height()) {
        reader.setScaledSize(size.scaled(cover, Qt::KeepAspectRatioByExpanding));
    }
    return reader.read();
}

}  // namespace wrenhold::desktop
