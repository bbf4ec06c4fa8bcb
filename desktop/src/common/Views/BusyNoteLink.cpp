#include "common/Views/BusyNoteLink.h"

#include "common/Views/StatusHub.h"

#include <QQuickWindow>

namespace wrenhold::desktop {

BusyNoteLink::~BusyNoteLink() {
    // A note destroyed while it shows stops counting, as a detached one does.
    Uncount();
}

void BusyNoteLink::setWindow(QQuickWindow* window) {
    if (window_ == window) {
        return;
    }
    window_ = window;
    emit windowChanged();
    Count();
}

void BusyNoteLink::setShown(bool shown) {
    if (shown_ == shown) {
        return;
    }
    shown_ = shown;
    emit shownChanged();
    Count();
}

void BusyNoteLink::setText(const QString& text) {
    if (text_ == text) {
        return;
    }
    text_ = text;
    emit textChanged();
    if (StatusHub* hub = hub_) {
        hub->Raise();
    }
}

bool BusyNoteLink::hasText() const {
    return !IsBlank(text_);
}

void BusyNoteLink::Count() {
    QQuickWindow* target = shown_ ? window_.data() : nullptr;
    if (target == countedIn_) {
        return;
    }
    Uncount();
    if (target != nullptr) {
        StatusHub& hub = StatusHub::Of(*target);
        countedIn_ = target;
        hub_ = &hub;
        hub.Change(+1);
        hubConnection_ = connect(&hub, &StatusHub::changed, this, &BusyNoteLink::OnHubChanged);
        hub.Start(*this);
    }
}

void BusyNoteLink::Uncount() {
    if (StatusHub* hub = hub_) {
        hub->Change(-1);
        disconnect(hubConnection_);
        hub->Stop(*this);
    }
    hub_ = nullptr;
    countedIn_ = nullptr;
}

void BusyNoteLink::OnHubChanged() {
    const StatusHub* hub = hub_;
    if (hub != nullptr && hub->HasBar() && !bodyHidden_) {
        bodyHidden_ = true;
        emit bodyHiddenChanged();
    }
}

}  // namespace wrenhold::desktop
