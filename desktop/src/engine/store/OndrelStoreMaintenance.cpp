#include "engine/store/OndrelStore.h"

#include "engine/store/StatusRows.h"
#include "engine/store/StatusRowsSql.h"
#include "engine/store/StoreValues.h"

#include <utility>

// The maintenance windows started by hand: stored, read while they have not ended, and ended early.
namespace wrenhold::ondrel {

using boost::asio::awaitable;

awaitable<MaintenanceWindow> OndrelStore::StartMaintenanceAsync(std::string project, MaintenanceWindow window,
                                                                UtcTime now, core::CancelToken token) const {
    awaitable<MaintenanceWindow> body = StartMaintenanceBodyAsync(std::move(project), std::move(window), now, token);
    MaintenanceWindow started = co_await StoreCallAsync(std::move(body), "keep the maintenance window");
    co_return started;
}

awaitable<std::vector<MaintenanceWindow>> OndrelStore::MaintenanceAsync(std::string project, UtcTime after,
                                                                        core::CancelToken token) const {
    awaitable<std::vector<MaintenanceWindow>> body = MaintenanceBodyAsync(std::move(project), after, token);
    std::vector<MaintenanceWindow> windows = co_await StoreCallAsync(std::move(body), "read the maintenance windows");
    co_return windows;
}

awaitable<bool> OndrelStore::EndMaintenanceAsync(std::string project, std::int64_t id, UtcTime now,
                                                 core::CancelToken token) const {
    awaitable<bool> body = EndMaintenanceBodyAsync(std::move(project), id, now, token);
    const bool ended = co_await StoreCallAsync(std::move(body), "end the maintenance window");
    co_return ended;
}

awaitable<MaintenanceWindow> OndrelStore::StartMaintenanceBodyAsync(std::string project, MaintenanceWindow window,
                                                                    UtcTime now, core::CancelToken token) const {
    const std::unique_ptr<sql::ISqlConnection> connection = co_await OpenAsync(token);
    std::vector<sql::SqlParameter> parameters{
        StoreValues::Name(project),
        StoreValues::Name(window.Name),
        StoreValues::Names(window.Monitors.Items()),
        StoreValues::Names(window.Groups.Items()),
        StoreValues::Time(window.FromUtc),
        StoreValues::Time(window.ToUtc),
        StoreValues::Name(window.By),
        StoreValues::Time(now),
    };
    const std::int64_t id =
        co_await ScalarAsync<std::int64_t>(*connection, StatusRowsSql::InsertWindow, std::move(parameters), token);
    // The caller's window as given, its texts not cut: only the id is new.
    window.Id = id;
    co_return window;
}

awaitable<std::vector<MaintenanceWindow>> OndrelStore::MaintenanceBodyAsync(std::string project, UtcTime after,
                                                                            core::CancelToken token) const {
    const std::unique_ptr<sql::ISqlConnection> connection = co_await OpenAsync(token);
    std::vector<sql::SqlParameter> parameters{
        StoreValues::Name(project),
        StoreValues::Time(after),
    };
    std::vector<MaintenanceWindow> windows = co_await ListAsync(*connection, StatusRowsSql::Windows,
                                                                std::move(parameters), &StatusRows::WindowFrom, token);
    co_return windows;
}

awaitable<bool> OndrelStore::EndMaintenanceBodyAsync(std::string project, std::int64_t id, UtcTime now,
                                                     core::CancelToken token) const {
    const std::unique_ptr<sql::ISqlConnection> connection = co_await OpenAsync(token);
    std::vector<sql::SqlParameter> parameters{
        StoreValues::Id(id),
        StoreValues::Name(project),
        StoreValues::Time(now),
    };
    const std::int64_t changed =
        co_await ScalarAsync<std::int64_t>(*connection, StatusRowsSql::EndWindow, std::move(parameters), token);
    co_return changed > 0;
}

}  // namespace wrenhold::ondrel
