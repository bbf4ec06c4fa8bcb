#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace wrenhold::desktop {

class StatusHub;

// Speaks a StatusNote's text to its window's hub as the note's own message, and decides whether the
// note shows itself (placed): only with a text, and only where no status bar shows the message.
class StatusNoteLink : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The window the note stands in, none while it is detached.
    Q_PROPERTY(QQuickWindow* window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool placed READ placed NOTIFY placedChanged)

public:
    using QObject::QObject;
    StatusNoteLink(const StatusNoteLink&) = delete;
    StatusNoteLink& operator=(const StatusNoteLink&) = delete;
    ~StatusNoteLink() override;

    [[nodiscard]] QQuickWindow* window() const noexcept { return window_; }
    void setWindow(QQuickWindow* window);
    [[nodiscard]] const QString& text() const noexcept { return text_; }
    void setText(const QString& text);
    [[nodiscard]] bool placed() const noexcept { return placed_; }

signals:
    void windowChanged();
    void textChanged();
    void placedChanged();

private:
    void Attach();
    void Detach();
    void Place();

    QPointer<QQuickWindow> window_;
    QString text_;
    bool placed_ = false;
    QPointer<StatusHub> hub_;
    QMetaObject::Connection hubConnection_;
};

}  // namespace wrenhold::desktop
