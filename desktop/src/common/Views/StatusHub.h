#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

class QQuickWindow;

namespace wrenhold::desktop {

class BusyNoteLink;

// What one top-level window's busy notes and status notes say, for the window's status bar. The
// window owns its hub: it is made the first time it is asked for and goes with the window. Used on
// the Qt thread only.
class StatusHub : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A window's hub comes from StatusHub::Of.")

public:
    // The window's hub, made on first use.
    [[nodiscard]] static StatusHub& Of(QQuickWindow& window);

    // Puts the note last in the busy list (moving it there when it is already in).
    void Start(BusyNoteLink& note);
    // Takes the note out of the busy list; raises changed only when it was in it.
    void Stop(BusyNoteLink& note);
    // A non-blank text becomes the message, said by `owner`, whoever said the one before. A blank
    // text clears the message only when `owner` said it.
    void Say(const QObject& owner, const QString& text);
    // Raises changed.
    void Raise();

    // The text of the last busy note whose text is not blank.
    [[nodiscard]] std::optional<QString> Doing() const;
    [[nodiscard]] bool IsBusy() const noexcept { return !busyNotes_.empty(); }
    [[nodiscard]] const QString& Message() const noexcept { return message_; }
    [[nodiscard]] const QObject* MessageOwner() const noexcept { return messageOwner_; }

    // Set for good once a status bar is attached to the window.
    [[nodiscard]] bool HasBar() const noexcept { return hasBar_; }
    void SetHasBar() noexcept { hasBar_ = true; }

    // How many busy notes are showing in the window; while any is, the window shows the busy cursor.
    [[nodiscard]] int Showing() const noexcept { return showing_; }
    // Adds the step to Showing, which never goes below 0, and sets or clears the cursor to match.
    void Change(int step);

signals:
    void changed();

private:
    explicit StatusHub(QQuickWindow& window);

    QQuickWindow& window_;
    std::vector<QPointer<BusyNoteLink>> busyNotes_;
    QString message_;
    const QObject* messageOwner_ = nullptr;
    bool hasBar_ = false;
    int showing_ = 0;
};

// Whether a text says nothing: empty or only white space.
[[nodiscard]] bool IsBlank(const QString& text);

}  // namespace wrenhold::desktop
