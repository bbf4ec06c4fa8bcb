#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// The generated meta-object code needs the whole types for the properties.
Q_MOC_INCLUDE("common/Commands/AsyncCommand.h")
Q_MOC_INCLUDE("common/Views/NativeMenu.h")

namespace wrenhold::desktop {

class AsyncCommand;
class NativeMenu;

// One entry of a window's menu: its text, the key gesture shown beside it ("Ctrl+N", in Qt's
// portable key text; empty for none), the command it runs with its parameter, whether it is
// enabled, and the submenu it opens, if any. An entry without a command runs what its window
// connects to `triggered` (opening a window, closing it).
class NativeMenuItem : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString header READ Header WRITE SetHeader NOTIFY changed)
    Q_PROPERTY(QString gesture READ Gesture WRITE SetGesture NOTIFY changed)
    Q_PROPERTY(bool isEnabled READ IsEnabled WRITE SetIsEnabled NOTIFY changed)
    Q_PROPERTY(wrenhold::desktop::AsyncCommand* command READ Command WRITE SetCommand NOTIFY changed)
    Q_PROPERTY(QVariant commandParameter READ CommandParameter WRITE SetCommandParameter NOTIFY changed)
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
    // What the command is run with; none by default.
    [[nodiscard]] QVariant CommandParameter() const { return parameter_; }
    void SetCommandParameter(const QVariant& parameter);
    [[nodiscard]] NativeMenu* Menu() const { return menu_; }
    void SetMenu(NativeMenu* menu);

    // What picking the entry does: nothing while it is disabled; else `triggered`, then the command
    // with the entry's parameter when the command can run.
    Q_INVOKABLE void trigger();

signals:
    // A property changed.
    void changed();
    // The entry was picked while enabled.
    void triggered();

private:
    QString header_;
    QString gesture_;
    bool enabled_ = true;
    QPointer<AsyncCommand> command_;
    QVariant parameter_;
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
