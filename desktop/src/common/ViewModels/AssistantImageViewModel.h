#pragma once

#include "assistant/AssistantRecords.h"

#include <QByteArray>
#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <memory>

namespace wrenhold::desktop {

// An image attached to a question: the record that goes to the provider, its bytes, and its
// thumbnail. The thumbnail is decoded once, off the Qt thread and at the size it is shown, when the
// image is made; every view of the image (in the composer, in the sent question, each time scrolling
// brings it back) shows that one decoded picture.
class AssistantImageViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("An image comes from the assistant's chat.")
    Q_PROPERTY(QString sizeText READ SizeText CONSTANT)
    Q_PROPERTY(QByteArray bytes READ Bytes CONSTANT)
    Q_PROPERTY(QImage thumbnail READ Thumbnail NOTIFY thumbnailChanged)

public:
    // The thumbnail is shown 96 by 64 and cropped to fill; decoded for screens of up to twice the
    // pixels.
    static constexpr QSize ThumbnailPixels{192, 128};

    AssistantImageViewModel(assistant::AssistantImage image, QByteArray bytes, QObject* parent = nullptr);
    ~AssistantImageViewModel() override;

    [[nodiscard]] const assistant::AssistantImage& Image() const noexcept { return image_; }
    [[nodiscard]] QByteArray Bytes() const { return bytes_; }
    [[nodiscard]] QString SizeText() const { return SizeTextOf(bytes_.size()); }
    // Null until it is decoded, and for bytes that are no picture.
    [[nodiscard]] QImage Thumbnail() const { return thumbnail_; }

    // "1.2 MB" from a million bytes on (at most one decimal), else whole kilobytes, the fraction
    // dropped: "999 KB".
    [[nodiscard]] static QString SizeTextOf(std::int64_t bytes);

signals:
    void thumbnailChanged();

private:
    assistant::AssistantImage image_;
    QByteArray bytes_;
    QImage thumbnail_;
    // The decoding; gone once it has landed.
    std::unique_ptr<QFutureWatcher<QImage>> decoding_;
};

}  // namespace wrenhold::desktop
