#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace wrenhold::desktop {

class StatusHub;

// Feeds a StatusBar from its window's hub: whether work goes on, what is being done, and the latest
// message. Attaching marks the window as having a bar, so its busy and status notes hide themselves
// and the bar shows what they say.
class StatusBarLink : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The window the bar stands in, none while it is detached.
    Q_PROPERTY(QQuickWindow* window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY shownChanged)
    Q_PROPERTY(QString doingText READ doingText NOTIFY shownChanged)
    Q_PROPERTY(QString message READ message NOTIFY shownChanged)

public:
    // What the bar shows while work goes on and no busy note says what.
    static constexpr const char* DefaultDoing = "Working...";

    using QObject::QObject;

    [[nodiscard]] QQuickWindow* window() const noexcept { return window_; }
    void setWindow(QQuickWindow* window);
    [[nodiscard]] bool busy() const noexcept { return busy_; }
    [[nodiscard]] const QString& doingText() const noexcept { return doingText_; }
    [[nodiscard]] const QString& message() const noexcept { return message_; }

signals:
    void windowChanged();
    // busy, doingText or message changed.
    void shownChanged();

private:
    void OnHubChanged();

    QPointer<QQuickWindow> window_;
    QPointer<StatusHub> hub_;
    QMetaObject::Connection hubConnection_;
    bool busy_ = false;
    QString doingText_;
    QString message_;
};

}  // namespace wrenhold::desktop
