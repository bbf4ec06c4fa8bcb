#include "common/Views/NativeMenuItem.h"

#include "common/Commands/AsyncCommand.h"
#include "common/Views/NativeMenu.h"

namespace wrenhold::desktop {

namespace {

// Sets the field and raises `changed` when the value differs.
template <typename T, typename U>
void Change(NativeMenuItem& item, T& field, const U& value) {
    if (field == value) {
        return;
    }
    field = value;
    emit item.changed();
}

}  // namespace

void NativeMenuItem::SetHeader(const QString& header) {
    Change(*this, header_, header);
}

void NativeMenuItem::SetGesture(const QString& gesture) {
    Change(*this, gesture_, gesture);
}

void NativeMenuItem::SetIsEnabled(bool enabled) {
    Change(*this, enabled_, enabled);
}

void NativeMenuItem::SetCommand(AsyncCommand* command) {
    Change(*this, command_, command);
}

void NativeMenuItem::SetMenu(NativeMenu* menu) {
    Change(*this, menu_, menu);
}

}  // namespace wrenhold::desktop
