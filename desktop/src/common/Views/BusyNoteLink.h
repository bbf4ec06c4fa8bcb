#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace wrenhold::desktop {

class StatusHub;

// Counts a BusyNote in its window while it is attached and shown: the window's Showing and busy
// cursor, and the note's place in the hub's busy list, from which the status bar takes what is being
// done. Once the window has a status bar, the note hides its own body for good (bodyHidden) and the
// bar shows it instead; it keeps counting.
class BusyNoteLink : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The window the note stands in (none while it is detached), and whether the note is visible.
    Q_PROPERTY(QQuickWindow* window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool hasText READ hasText NOTIFY textChanged)
    Q_PROPERTY(bool bodyHidden READ bodyHidden NOTIFY bodyHiddenChanged)

public:
    using QObject::QObject;
    BusyNoteLink(const BusyNoteLink&) = delete;
    BusyNoteLink& operator=(const BusyNoteLink&) = delete;
    ~BusyNoteLink() override;

    [[nodiscard]] QQuickWindow* window() const noexcept { return window_; }
    void setWindow(QQuickWindow* window);
    [[nodiscard]] bool shown() const noexcept { return shown_; }
    void setShown(bool shown);
    [[nodiscard]] const QString& text() const noexcept { return text_; }
    void setText(const QString& text);
    [[nodiscard]] bool hasText() const;
    [[nodiscard]] bool bodyHidden() const noexcept { return bodyHidden_; }

    // The window the note is counted in, if any.
    [[nodiscard]] QQuickWindow* CountedIn() const noexcept { return countedIn_; }

signals:
    void windowChanged();
    void shownChanged();
    void textChanged();
    void bodyHiddenChanged();

private:
    void Count();
    void Uncount();
    void OnHubChanged();

    QPointer<QQuickWindow> window_;
    bool shown_ = true;
    QString text_;
    bool bodyHidden_ = false;
    QPointer<QQuickWindow> countedIn_;
    QPointer<StatusHub> hub_;
    QMetaObject::Connection hubConnection_;
};

}  // namespace wrenhold::desktop
