#pragma once

#include <QCoro/QCoroTask>

#include <string>

namespace wrenhold::desktop {

// Lets a task run on without anyone awaiting it. A failure it ends with is not lost: it goes to
// ReportUnobservedFailure under `doing` (what the task was doing, as a log line says it). The task
// keeps running when the caller goes away; a task that touches its owner after an await must guard it
// (a QPointer, or the runtime bridge's receiver).
void RunDetached(QCoro::Task<> task, std::string doing);

}  // namespace wrenhold::desktop
