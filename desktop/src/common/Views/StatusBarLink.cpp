#include "common/Views/StatusBarLink.h"

#include "common/Views/StatusHub.h"

#include <QQuickWindow>

namespace wrenhold::desktop {

void StatusBarLink::setWindow(QQuickWindow* window) {
    if (window_ == window) {
        return;
    }
    // Detaching forgets the hub; the window keeps counting as one with a bar.
    disconnect(hubConnection_);
    hub_ = nullptr;
    window_ = window;
    emit windowChanged();
    if (!window_) {
        return;
    }
    StatusHub& hub = StatusHub::Of(*window_);
    hub_ = &hub;
    hubConnection_ = connect(&hub, &StatusHub::changed, this, &StatusBarLink::OnHubChanged);
    hub.SetHasBar();
    hub.Raise();
}

void StatusBarLink::OnHubChanged() {
    const StatusHub* hub = hub_;
    if (hub == nullptr) {
        return;
    }
    busy_ = hub->IsBusy();
    doingText_ = busy_ ? hub->Doing().value_or(QString::fromLatin1(DefaultDoing)) : QString();
    message_ = hub->Message();
    emit shownChanged();
}

}  // namespace wrenhold::desktop
