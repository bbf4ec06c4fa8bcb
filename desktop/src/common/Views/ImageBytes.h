#pragma once

#include <QByteArray>
#include <QObject>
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
};

}  // namespace wrenhold::desktop
