#pragma once

#include "engine/store/HostReport.h"

#include <QMetaType>
#include <QString>

namespace wrenhold::desktop {

// One event of a host report on the monitor page. Never changes once made; the forms read when,
// source and message.
class EventRowViewModel {
    Q_GADGET
    Q_PROPERTY(QString when READ When CONSTANT)
    Q_PROPERTY(QString source READ Source CONSTANT)
    Q_PROPERTY(QString message READ Message CONSTANT)

public:
    EventRowViewModel() = default;
    explicit EventRowViewModel(ondrel::EventReport event);

    [[nodiscard]] const ondrel::EventReport& Event() const noexcept { return event_; }
    // The local date and time it was logged, its time taken as UTC whatever it is marked.
    [[nodiscard]] QString When() const { return when_; }
    // The source, a space and the event's number: "Service Control Manager 7036".
    [[nodiscard]] QString Source() const;
    [[nodiscard]] QString Message() const { return QString::fromStdString(event_.Message.value_or(std::string())); }

private:
    ondrel::EventReport event_;
    QString when_;
};

}  // namespace wrenhold::desktop

Q_DECLARE_METATYPE(wrenhold::desktop::EventRowViewModel)
