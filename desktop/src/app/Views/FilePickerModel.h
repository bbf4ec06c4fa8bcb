#pragma once

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <string>

namespace wrenhold::desktop {

// The model of the open-file picker (FilePicker.qml): the file the user chose. `finished` fires
// once, when the picker closes either way.
class FilePickerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The file picker's model is made by the one who asks.")

public:
    using QObject::QObject;

    // The picker closed with this file chosen.
    Q_INVOKABLE void choose(const QUrl& file);
    // The picker closed with no file.
    Q_INVOKABLE void cancel();

    // The chosen file's local path; none when the user cancelled or the file has none.
    [[nodiscard]] const std::optional<std::string>& Answer() const noexcept { return answer_; }

    // Whether the picker has closed.
    [[nodiscard]] bool IsFinished() const noexcept { return finished_; }

    // The local path of a file's address; none for an address that names no local file.
    [[nodiscard]] static std::optional<std::string> LocalPath(const QUrl& file);

signals:
    void finished();

private:
    void Finish(std::optional<std::string> answer);

    std::optional<std::string> answer_;
    bool finished_ = false;
};

}  // namespace wrenhold::desktop
