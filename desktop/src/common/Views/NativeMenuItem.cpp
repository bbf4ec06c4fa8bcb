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

void NativeMenuItem::SetCommandParameter(const QVariant& parameter) {
    Change(*this, parameter_, parameter);
}

void NativeMenuItem::SetMenu(NativeMenu* menu) {
    Change(*this, menu_, menu);
}

void NativeMenuItem::trigger() {
    if (!enabled_) {
        return;
    }
    // The command is held only by a guarded pointer: a handler of `triggered` may end its model.
    emit triggered();
    if (AsyncCommand* command = command_.data(); command != nullptr && command->canExecute()) {
        command->execute(parameter_);
    }
}

}  // namespace wrenhold::desktop
