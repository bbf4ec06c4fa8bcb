#include "common/Views/AssistantPanelLink.h"

#include "common/Clipboard/ClipboardWriter.h"
// Before the chat model: its header reads the pending entry through a QPointer.
#include "common/ViewModels/AssistantMessageViewModel.h"
#include "common/ViewModels/AssistantViewModel.h"
#include "common/Views/AttachmentFile.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <filesystem>
#include <vector>

namespace wrenhold::desktop {
namespace {

std::filesystem::path LocalPath(const QUrl& url) { return std::filesystem::path(url.toLocalFile().toStdString()); }

}  // namespace

AssistantPanelLink::AssistantPanelLink(QObject* parent) : QObject(parent) {
    connect(&queue_, &AttachmentQueue::idleChanged, this, &AssistantPanelLink::idleChanged);
}

void AssistantPanelLink::setAssistant(AssistantViewModel* assistant) {
    if (assistant_ == assistant) return;
    assistant_ = assistant;
    queue_.SetAssistant(assistant);
    if (assistant && !assistant->CopyAction()) {
        assistant->SetCopyAction([](const QString& text) { ClipboardWriter::SetText(text.toStdString()); });
    }
    emit assistantChanged();
}

bool AssistantPanelLink::paste() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard == nullptr ? nullptr : clipboard->mimeData();
    if (!assistant_ || data == nullptr) return false;
    if (data->hasImage()) {
        QImage image = qvariant_cast<QImage>(data->imageData());
        if (!image.isNull()) {
            queue_.AddBitmap(std::move(image));
            return true;
        }
    }
    std::vector<std::filesystem::path> pictures;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile() && AttachmentFile::MediaTypeOf(url.fileName())) pictures.push_back(LocalPath(url));
    }
    if (pictures.empty()) return false;
    queue_.AddFiles(std::move(pictures));
    return true;
}

void AssistantPanelLink::dropFiles(const QList<QUrl>& urls) {
    std::vector<std::filesystem::path> files;
    for (const QUrl& url : urls) {
        if (url.isLocalFile()) files.push_back(LocalPath(url));
    }
    queue_.AddFiles(std::move(files));
}

void AssistantPanelLink::dropImage(const QByteArray& encoded) {
    if (!encoded.isEmpty()) queue_.AddEncodedBitmap(encoded);
}

void AssistantPanelLink::addFiles(const QList<QUrl>& urls) { dropFiles(urls); }

}  // namespace wrenhold::desktop
