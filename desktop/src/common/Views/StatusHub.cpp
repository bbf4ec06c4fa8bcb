#include "common/Views/StatusHub.h"

#include "common/Views/BusyNoteLink.h"

#include <QCursor>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <memory>

namespace wrenhold::desktop {

namespace {

// The arrow with a small busy mark: work goes on, and the window can still be used.
const QCursor& BusyCursor() {
    static const QCursor cursor(Qt::BusyCursor);
    return cursor;
}

}  // namespace

bool IsBlank(const QString& text) {
    return text.trimmed().isEmpty();
}

StatusHub::StatusHub(QQuickWindow& window) : window_(window) {}

StatusHub& StatusHub::Of(QQuickWindow& window) {
    if (auto* hub = window.findChild<StatusHub*>(QString(), Qt::FindDirectChildrenOnly)) {
        return *hub;
    }
    std::unique_ptr<StatusHub> hub(new StatusHub(window));
    hub->setParent(&window);  // the window owns it from here on
    return *hub.release();
}

void StatusHub::Start(BusyNoteLink& note) {
    std::erase(busyNotes_, &note);
    busyNotes_.emplace_back(&note);
    emit changed();
}

void StatusHub::Stop(BusyNoteLink& note) {
    if (std::erase(busyNotes_, &note) > 0) {
        emit changed();
    }
}

void StatusHub::Say(const QObject& owner, const QString& text) {
    if (!IsBlank(text)) {
        message_ = text;
        messageOwner_ = &owner;
    } else if (messageOwner_ == &owner) {
        message_.clear();
        messageOwner_ = nullptr;
    }
    emit changed();
}

void StatusHub::Raise() {
    emit changed();
}

std::optional<QString> StatusHub::Doing() const {
    for (auto entry = busyNotes_.rbegin(); entry != busyNotes_.rend(); ++entry) {
        const BusyNoteLink* note = *entry;
        if (note != nullptr && !IsBlank(note->text())) {
            return note->text();
        }
    }
    return std::nullopt;
}

void StatusHub::Change(int step) {
    showing_ = std::max(0, showing_ + step);
    // The cursor goes on the window's content item: the window's own cursor is reset by Qt Quick
    // whenever the pointer moves onto another item, while an item's cursor holds for every item
    // inside it that has none of its own.
    if (showing_ > 0) {
        window_.contentItem()->setCursor(BusyCursor());
    } else {
        window_.contentItem()->unsetCursor();
    }
}

}  // namespace wrenhold::desktop
