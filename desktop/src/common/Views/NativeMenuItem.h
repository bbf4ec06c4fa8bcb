#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The generated meta-object code needs the whole types for the properties.
Q_MOC_INCLUDE("common/Commands/AsyncCommand.h")
Q_MOC_INCLUDE("common/Views/NativeMenu.h")

namespace wrenhold::desktop {

class AsyncCommand;
class NativeMenu;

// One entry of a window's menu: its text, the key gesture shown beside it ("Ctrl+N", in Qt's
// portable key text; empty for none), the command it runs, whether it is enabled, and the submenu
// it opens, if any.
class NativeMenuItem : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString header READ Header WRITE SetHeader NOTIFY changed)
    Q_PROPERTY(QString gesture READ Gesture WRITE SetGesture NOTIFY changed)
    Q_PROPERTY(bool isEnabled READ IsEnabled WRITE SetIsEnabled NOTIFY changed)
    Q_PROPERTY(wrenhold::desktop::AsyncCommand* command READ Command WRITE SetCommand NOTIFY changed)
    Q_PROPERTY(wrenhold::desktop::NativeMenu* menu READ Menu WRITE SetMenu NOTIFY changed)

public:
    using QObject::QObject;

    [[nodiscard]] QString Header() const { return header_; }
    void SetHeader(const QString& header);
    [[nodiscard]] QString Gesture() const { return gesture_; }
    void SetGesture(const QString& gesture);
    [[nodiscard]] bool IsEnabled() const noexcept { return enabled_; }
    void SetIsEnabled(bool enabled);
    // The command belongs to a view model; null once it is gone.
    [[nodiscard]] AsyncCommand* Command() const { return command_; }
    void SetCommand(AsyncCommand* command);
    [[nodiscard]] NativeMenu* Menu() const { return menu_; }
    void SetMenu(NativeMenu* menu);

signals:
    // A property changed.
    void changed();

private:
    QString header_;
    QString gesture_;
    bool enabled_ = true;
    QPointer<AsyncCommand> command_;
    QPointer<NativeMenu> menu_;
};

// A line between two groups of a menu's entries.
class NativeMenuItemSeparator : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    using QObject::QObject;
};

}  // namespace wrenhold::desktop
