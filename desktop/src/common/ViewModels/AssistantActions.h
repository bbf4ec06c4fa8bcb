#pragma once

#include "assistant/AssistantRecords.h"
#include "core/runtime/CancelToken.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <vector>

namespace wrenhold::desktop {

// What a host screen offers the assistant's chat: the actions the model may call, in the order they
// are offered, and the function that runs one call on the Qt thread and gives the text the model
// reads as the action's result. A failure of Run becomes the action's result in the chat; Run never
// asks the user anything itself.
struct AssistantActions {
    using Runner = std::function<QCoro::Task<QString>(assistant::AssistantCall call, core::CancelToken token)>;

    std::vector<assistant::AssistantAction> Offered;
    Runner Run;
};

}  // namespace wrenhold::desktop
