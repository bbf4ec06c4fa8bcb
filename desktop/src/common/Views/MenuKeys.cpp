#include "common/Views/MenuKeys.h"

#include "common/Commands/AsyncCommand.h"
#include "common/Views/NativeMenu.h"
#include "common/Views/NativeMenuItem.h"

#include <QKeySequence>
#include <QPointer>
#include <QShortcut>
#include <QWindow>

#include <memory>

namespace wrenhold::desktop {

// What a shortcut runs: the entry's command, when the entry is enabled and the command can run at
// the moment of the key press. It is asked afresh on every press, so the shortcut itself never
// needs to follow the entry's or the command's state.
class MenuKeys::MenuItemCommand {
public:
    explicit MenuItemCommand(NativeMenuItem& item) : item_(&item) {}

    [[nodiscard]] bool CanExecute() const { return Runnable() != nullptr; }

    void Execute() const {
        if (AsyncCommand* command = Runnable()) {
            command->execute();
        }
    }

private:
    // The entry's command while the entry is enabled and the command can run, else null.
    [[nodiscard]] AsyncCommand* Runnable() const {
        const NativeMenuItem* item = item_.data();
        if (item == nullptr || !item->IsEnabled()) {
            return nullptr;
        }
        AsyncCommand* command = item->Command();
        return command != nullptr && command->canExecute() ? command : nullptr;
    }

    QPointer<NativeMenuItem> item_;
};

void MenuKeys::Attach(QWindow& window) {
    if (window.isVisible()) {
        Add(window);
        return;
    }
    // Once: a window shown again after hiding keeps the shortcuts it has.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(&window, &QWindow::visibleChanged, &window, [&window, connection](bool visible) {
        if (visible) {
            QObject::disconnect(*connection);
            Add(window);
        }
    });
}

void MenuKeys::Add(QWindow& window) {
    const NativeMenu* menu = NativeMenu::Of(window);
    if (!menu || NativeMenu::IsExported(window)) {
        return;
    }
    for (NativeMenuItem* item : Items(*menu)) {
        const QKeySequence gesture(item->Gesture(), QKeySequence::PortableText);
        if (gesture.isEmpty()) {
            continue;
        }
        auto shortcut = std::make_unique<QShortcut>(gesture, &window);
        QObject::connect(shortcut.get(), &QShortcut::activated, shortcut.get(),
                         [command = MenuItemCommand(*item)] { command.Execute(); });
        static_cast<void>(shortcut.release());  // the window, its parent, owns it from here on
    }
}

std::vector<NativeMenuItem*> MenuKeys::Items(const NativeMenu& menu) {
    std::vector<NativeMenuItem*> items;
    for (QObject* entry : menu.Entries()) {
        auto* item = qobject_cast<NativeMenuItem*>(entry);
        if (!item) {
            continue;
        }
        items.push_back(item);
        if (const NativeMenu* submenu = item->Menu()) {
            const std::vector<NativeMenuItem*> inner = Items(*submenu);
            items.insert(items.end(), inner.begin(), inner.end());
        }
    }
    return items;
}

void MenuKeys::attach(QWindow* window) {
    if (window) {
        Attach(*window);
    }
}

}  // namespace wrenhold::desktop
