#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlListProperty>
#include <QtQml/qqmlregistration.h>

namespace wrenhold::desktop {

class NativeMenuHost;

// A window's menu, described once: its entries are NativeMenuItem and NativeMenuItemSeparator
// objects, in order. A window carries it as `NativeMenu.menu`; the window shows it with its own menu
// bar unless the operating system shows it (`NativeMenu.isNativeMenuExported`).
class NativeMenu : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_ATTACHED(wrenhold::desktop::NativeMenuHost)
    Q_CLASSINFO("DefaultProperty", "items")
    Q_PROPERTY(QQmlListProperty<QObject> items READ items CONSTANT)

public:
    using QObject::QObject;

    [[nodiscard]] QQmlListProperty<QObject> items() { return {this, &entries_}; }
    [[nodiscard]] const QList<QObject*>& Entries() const noexcept { return entries_; }

    // The menu the window carries, or null.
    [[nodiscard]] static NativeMenu* Of(QObject& window);
    // Whether the operating system shows the window's menu itself.
    [[nodiscard]] static bool IsExported(QObject& window);

    [[nodiscard]] static NativeMenuHost* qmlAttachedProperties(QObject* object);

private:
    QList<QObject*> entries_;
};

// What a window says of its menu (the attached `NativeMenu` properties of a window).
class NativeMenuHost : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(wrenhold::desktop::NativeMenu* menu READ Menu WRITE SetMenu NOTIFY menuChanged)
    Q_PROPERTY(bool isNativeMenuExported READ IsNativeMenuExported WRITE SetIsNativeMenuExported NOTIFY
                   isNativeMenuExportedChanged)

public:
    using QObject::QObject;

    [[nodiscard]] NativeMenu* Menu() const { return menu_; }
    void SetMenu(NativeMenu* menu);
    // Set by whatever hands the menu to the operating system; this program's windows draw their
    // menus themselves, so it stays false unless a platform menu bar takes the menu over.
    [[nodiscard]] bool IsNativeMenuExported() const noexcept { return exported_; }
    void SetIsNativeMenuExported(bool exported);

signals:
    void menuChanged();
    void isNativeMenuExportedChanged();

private:
    QPointer<NativeMenu> menu_;
    bool exported_ = false;
};

}  // namespace wrenhold::desktop
