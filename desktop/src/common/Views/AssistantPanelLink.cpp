#include "common/Views/AssistantPanelLink.h"

#include "common/Async/DetachedTask.h"
#include "common/Clipboard/ClipboardWriter.h"
#include "common/ViewModels/AssistantViewModel.h"
#include "common/Views/AssistantSettingsDialog.h"
#include "common/Views/AttachmentFile.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QStandardPaths>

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

QUrl AssistantPanelLink::picturesFolder() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QDir(pictures).exists()) return QUrl::fromLocalFile(pictures);
    return QUrl::fromLocalFile(QDir::homePath());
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

void AssistantPanelLink::openSettings(QQuickItem* panel) {
    AssistantViewModel* chat = assistant_.data();
    if (*settingsOpen_ || chat == nullptr || panel == nullptr) return;
    QQuickWindow* owner = panel->window();
    QQmlEngine* engine = qmlEngine(panel);
    if (owner == nullptr || engine == nullptr) return;
    *settingsOpen_ = true;
    RunDetached(ShowSettingsAsync(*engine, *owner, chat->Service(), chat->Runtime(), chat),
                "opening the assistant's settings");
}

QCoro::Task<> AssistantPanelLink::ShowSettingsAsync(QQmlEngine& engine, QWindow& owner,
                                                    std::shared_ptr<assistant::AssistantService> service,
                                                    core::Runtime& runtime, QPointer<AssistantViewModel> chat) {
    // The chat and this link may go while the window is open (the dock pops out, or the program
    // ends): the service is held here, and the others are looked at again afterwards.
    const QPointer<AssistantPanelLink> self(this);
    // Shared with this link, so that it is cleared however the window ends, also once the link is gone.
    const std::shared_ptr<bool> open = settingsOpen_;
    try {
        co_await AssistantSettingsDialog::OpenAsync(engine, owner, *service, runtime);
    } catch (...) {
        *open = false;
        throw;
    }
    *open = false;
    if (!self) co_return;
    if (chat) chat->Refresh();
    emit settingsClosed();
}

}  // namespace wrenhold::desktop
