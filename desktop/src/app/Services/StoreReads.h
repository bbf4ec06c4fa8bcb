#pragma once

#include "common/Async/RuntimeBridge.h"
#include "core/runtime/Runtime.h"
#include "engine/project/OndrelException.h"
#include "engine/store/OndrelStore.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <concepts>
#include <initializer_list>
#include <optional>
#include <type_traits>
#include <utility>

// How the desktop runs history-store calls from the Qt thread. Include it in view-model sources only:
// it brings Asio in.
namespace wrenhold::desktop {

// SQL Server's numbers for a table (208) and a column (207) that do not exist: the store was not made
// yet, or by an older program.
inline constexpr int InvalidObjectName = 208;
inline constexpr int InvalidColumnName = 207;

// Whether the store's failure carries one of SQL Server's errors of these numbers as its inner error.
[[nodiscard]] bool IsSqlError(const ondrel::OndrelException& failure, std::initializer_list<int> numbers);

// Runs a store call (`read` gives its awaitable, and may be called twice) on the runtime and, when it
// fails because a table or column of the store is missing, makes the store ready and runs it once
// more. Any failure of the making or of the second call, and every other failure, passes on. The
// token ends the await at once (see RunOnRuntimeAsync): then `read` must give work that keeps what it
// uses alive (KeepingAlive), and the store must outlive the making.
template <typename Read, typename T = typename std::invoke_result_t<Read&>::value_type>
QCoro::Task<T> ReadMakingAsync(QObject& receiver, core::Runtime& runtime, const ondrel::OndrelStore& store, Read read,
                               core::CancelToken token = {}) {
    std::optional<T> result;
    try {
        result.emplace(co_await RunOnRuntimeAsync(receiver, runtime, read(), token));
    } catch (const ondrel::OndrelException& failure) {
        if (!IsSqlError(failure, {InvalidObjectName, InvalidColumnName})) throw;
    }
    if (result) co_return std::move(*result);
    static_cast<void>(co_await RunOnRuntimeAsync(receiver, runtime, store.EnsureAsync(token), token));
    co_return co_await RunOnRuntimeAsync(receiver, runtime, read(), token);
}

}  // namespace wrenhold::desktop
