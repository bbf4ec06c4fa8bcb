#pragma once

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace wrenhold::desktop {

// Turns image bytes into something an Image or a Canvas can show. Forms reach it as the QML
// singleton ImageBytes.
class ImageBytes : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // A data address of the picture the bytes hold, re-encoded as PNG so that any decodable format
    // shows; empty for no bytes and for bytes that are no picture.
    Q_INVOKABLE static QString source(const QByteArray& bytes);

    // The picture the bytes hold, decoded at the smallest size that still covers `cover` with its
    // own proportions (a big JPEG is decoded scaled down, not whole), never larger than it is; a null
    // image for bytes that are no picture. Safe on any thread: call it off the Qt thread.
    [[nodiscard]] static QImage Thumbnail(const QByteArray& bytes, QSize cover);
};

}  // namespace wrenhold::desktop
