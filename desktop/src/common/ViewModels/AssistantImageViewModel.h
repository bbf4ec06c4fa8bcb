#pragma once

#include "assistant/AssistantRecords.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <cstdint>

namespace wrenhold::desktop {

// An image attached to a question: the record that goes to the provider, and its bytes for the
// thumbnail. Fixed once made.
class AssistantImageViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("An image comes from the assistant's chat.")
    Q_PROPERTY(QString sizeText READ SizeText CONSTANT)
    Q_PROPERTY(QByteArray bytes READ Bytes CONSTANT)

public:
    AssistantImageViewModel(assistant::AssistantImage image, QByteArray bytes, QObject* parent = nullptr);

    [[nodiscard]] const assistant::AssistantImage& Image() const noexcept { return image_; }
    [[nodiscard]] QByteArray Bytes() const { return bytes_; }
    [[nodiscard]] QString SizeText() const { return SizeTextOf(bytes_.size()); }

    // "1.2 MB" from a million bytes on (at most one decimal), else whole kilobytes, the fraction
    // dropped: "999 KB".
    [[nodiscard]] static QString SizeTextOf(std::int64_t bytes);

private:
    assistant::AssistantImage image_;
    QByteArray bytes_;
};

}  // namespace wrenhold::desktop
