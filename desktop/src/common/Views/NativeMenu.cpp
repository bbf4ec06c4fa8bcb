#include "common/Views/NativeMenu.h"

#include <QtQml/qqml.h>

#include <memory>

namespace wrenhold::desktop {

namespace {

NativeMenuHost* HostOf(QObject& window) {
    return qobject_cast<NativeMenuHost*>(qmlAttachedPropertiesObject<NativeMenu>(&window, false));
}

}  // namespace

NativeMenu* NativeMenu::Of(QObject& window) {
    const NativeMenuHost* host = HostOf(window);
    return host ? host->Menu() : nullptr;
}

bool NativeMenu::IsExported(QObject& window) {
    const NativeMenuHost* host = HostOf(window);
    return host && host->IsNativeMenuExported();
}

NativeMenuHost* NativeMenu::qmlAttachedProperties(QObject* object) {
    auto host = std::make_unique<NativeMenuHost>();
    host->setParent(object);  // the window owns its menu's description from here on
    return host.release();
}

void NativeMenuHost::SetMenu(NativeMenu* menu) {
    if (menu_ == menu) {
        return;
    }
    menu_ = menu;
    emit menuChanged();
}

void NativeMenuHost::SetIsNativeMenuExported(bool exported) {
    if (exported_ == exported) {
        return;
    }
    exported_ = exported;
    emit isNativeMenuExportedChanged();
}

}  // namespace wrenhold::desktop
