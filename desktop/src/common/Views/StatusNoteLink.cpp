#include "common/Views/StatusNoteLink.h"

#include "common/Views/StatusHub.h"

#include <QQuickWindow>

namespace wrenhold::desktop {

StatusNoteLink::~StatusNoteLink() {
    // A note destroyed while it owns the message takes the message with it, as a detached one does.
    Detach();
}

void StatusNoteLink::setWindow(QQuickWindow* window) {
    if (window_ == window) {
        return;
    }
    Detach();
    window_ = window;
    emit windowChanged();
    Attach();
    Place();
}

void StatusNoteLink::setText(const QString& text) {
    if (text_ == text) {
        return;
    }
    text_ = text;
    emit textChanged();
    if (StatusHub* hub = hub_) {
        hub->Say(*this, text_);
    }
    Place();
}

void StatusNoteLink::Attach() {
    if (!window_) {
        return;
    }
    StatusHub& hub = StatusHub::Of(*window_);
    hub_ = &hub;
    hubConnection_ = connect(&hub, &StatusHub::changed, this, &StatusNoteLink::Place);
    hub.Say(*this, text_);
}

void StatusNoteLink::Detach() {
    if (StatusHub* hub = hub_) {
        disconnect(hubConnection_);
        hub->Say(*this, QString());
    }
    hub_ = nullptr;
}

void StatusNoteLink::Place() {
    const StatusHub* hub = hub_;
    const bool placed = !IsBlank(text_) && (hub == nullptr || !hub->HasBar());
    if (placed_ != placed) {
        placed_ = placed;
        emit placedChanged();
    }
}

}  // namespace wrenhold::desktop
