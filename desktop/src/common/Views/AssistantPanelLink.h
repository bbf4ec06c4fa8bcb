#pragma once

#include "common/Views/AttachmentQueue.h"

#include <QCoro/QCoroTask>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>

// The generated meta-object code needs the whole type for the property.
Q_MOC_INCLUDE("common/ViewModels/AssistantMessageViewModel.h")
Q_MOC_INCLUDE("common/ViewModels/AssistantViewModel.h")

class QQmlEngine;
class QWindow;

namespace wrenhold::assistant {
class AssistantService;
}  // namespace wrenhold::assistant

namespace wrenhold::core {
class Runtime;
}  // namespace wrenhold::core

namespace wrenhold::desktop {

class AssistantViewModel;

// The assistant panel's window-bound behaviour over its chat: pictures from the clipboard, from a
// drop and from the picker go to the chat's next question (through an AttachmentQueue), and the
// chat's copy buttons put their text on the clipboard. With no chat every call does nothing.
class AssistantPanelLink : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(wrenhold::desktop::AssistantViewModel* assistant READ assistant WRITE setAssistant NOTIFY
                   assistantChanged)
    // Nothing is waiting to be read or attached.
    Q_PROPERTY(bool idle READ idle NOTIFY idleChanged)
    // Where the image picker starts: the user's pictures folder, or their home without one.
    Q_PROPERTY(QUrl picturesFolder READ picturesFolder CONSTANT)

public:
    explicit AssistantPanelLink(QObject* parent = nullptr);

    [[nodiscard]] AssistantViewModel* assistant() const noexcept { return assistant_; }
    // A chat without a copy function is given one that puts the text on the clipboard.
    void setAssistant(AssistantViewModel* assistant);
    [[nodiscard]] bool idle() const noexcept { return queue_.IsIdle(); }
    [[nodiscard]] static QUrl picturesFolder();

    // A paste into the question box: a bitmap on the clipboard is attached as a PNG; else the
    // clipboard's local files with a picture's extension are attached in order (other files are
    // passed over). True when something was taken, so that the box does not paste text as well.
    Q_INVOKABLE bool paste();
    // Files dropped on the panel: every local file, in order, whatever its name (a file that is no
    // picture says so on the error line and ends the drop).
    Q_INVOKABLE void dropFiles(const QList<QUrl>& urls);
    // A dropped bitmap, as the encoded bytes the drop carries; attached as a PNG.
    Q_INVOKABLE void dropImage(const QByteArray& encoded);
    // The files chosen in the picker, in order.
    Q_INVOKABLE void addFiles(const QList<QUrl>& urls);

    // Opens the assistant's settings modally over the window that holds `panel`, over the chat's
    // own service; when the window closes, however it closed, the chat reads its settings again and
    // settingsClosed is raised. Does nothing while the settings are open already.
    Q_INVOKABLE void openSettings(QQuickItem* panel);

signals:
    void assistantChanged();
    void idleChanged();
    void settingsClosed();

private:
    [[nodiscard]] QCoro::Task<> ShowSettingsAsync(QQmlEngine& engine, QWindow& owner,
                                                  std::shared_ptr<assistant::AssistantService> service,
                                                  core::Runtime& runtime, QPointer<AssistantViewModel> chat);

    // The settings window is open; shared with the coroutine that waits for it.
    std::shared_ptr<bool> settingsOpen_ = std::make_shared<bool>(false);
    QPointer<AssistantViewModel> assistant_;
    AttachmentQueue queue_;
};

}  // namespace wrenhold::desktop
