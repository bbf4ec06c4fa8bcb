#include "app/Views/FilePickerModel.h"

#include <utility>

namespace wrenhold::desktop {

void FilePickerModel::choose(const QUrl& file) {
    Finish(LocalPath(file));
}

void FilePickerModel::cancel() {
    Finish(std::nullopt);
}

std::optional<std::string> FilePickerModel::LocalPath(const QUrl& file) {
    if (!file.isLocalFile()) return std::nullopt;
    const QString path = file.toLocalFile();
    if (path.isEmpty()) return std::nullopt;
    return path.toStdString();
}

void FilePickerModel::Finish(std::optional<std::string> answer) {
    // The picker may report its end more than once (it is also torn down with its owner); the
    // first report holds.
    if (finished_) return;
    finished_ = true;
    answer_ = std::move(answer);
    emit finished();
}

}  // namespace wrenhold::desktop
