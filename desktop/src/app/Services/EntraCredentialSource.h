#pragma once

#include "core/identity/ITokenCredential.h"
#include "core/runtime/CancelToken.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace wrenhold::desktop {

// Where the services hub gets the signed-in user's Entra token credential: the account model's
// credential, joined to the hub at the composition root. Runs on the UI thread; a sign-in the user
// still has to make, or any other failure of the account, ends the task with that failure.
using EntraCredentialSource =
    std::function<QCoro::Task<std::shared_ptr<core::identity::ITokenCredential>>(core::CancelToken token)>;

}  // namespace wrenhold::desktop
