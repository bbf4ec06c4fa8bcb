// Loading and saving project files: the file work runs on the runtime's pool for blocking calls.
#include "engine/project/OndrelProject.h"

#include "core/io/FileIo.h"
#include "core/io/FileNotFoundException.h"
#include "core/io/TextDecoding.h"
#include "core/runtime/Async.h"

#include <filesystem>
#include <system_error>

namespace wrenhold::ondrel {
namespace {

namespace fs = std::filesystem;

std::string FullPath(const std::string& path) { return fs::absolute(fs::path(path)).lexically_normal().string(); }

OndrelProject Load(const std::string& full, const core::CancelToken& token) {
    std::string bytes;
    try {
        bytes = core::ReadFileBytes(full, token);
    } catch (const fs::filesystem_error& error) {
        if (error.code() != std::errc::no_such_file_or_directory) throw;
        throw core::FileNotFoundException("Project file not found: " + full, full, std::current_exception());
    }
    token.ThrowIfCancellationRequested();
    return OndrelProject::Parse(core::DecodeText(bytes), full, token);
}

}  // namespace

// The jobs are named and awaited apart from co_return: GCC 12 destroys temporaries of a capturing
// lambda or of `co_return co_await` twice.
boost::asio::awaitable<OndrelProject> OndrelProject::LoadAsync(core::Runtime& runtime, std::string path,
                                                               core::CancelToken token) {
    auto load = [full = FullPath(path)](const core::CancelToken& jobToken) { return Load(full, jobToken); };
    OndrelProject project = co_await core::RunBlockingAsync(runtime, std::move(load), std::move(token));
    co_return project;
}

boost::asio::awaitable<std::string> OndrelProject::SaveAsync(
    core::Runtime& runtime, std::string path, std::string name, std::optional<monitor::WatchedServer> store,
    std::vector<OndrelMonitor> monitors, OndrelSettings settings, core::CancelToken token,
    std::optional<monitor::alerts::AlertSettings> alerts, std::vector<MaintenanceWindow> maintenance,
    std::optional<StatusPageSettings> statusPage) {
    std::string full = FullPath(path);
    std::string text = ToJson(name, store, monitors, settings, alerts, maintenance, statusPage);
    (void)Parse(text, full, token);  // a text that does not read back is never written
    auto write = [full, text = std::move(text)](const core::CancelToken& jobToken) {
        core::ReplaceFile(full, text, core::FileAccess::Default, jobToken);
    };
    co_await core::RunBlockingAsync(runtime, std::move(write), std::move(token));
    co_return full;
}

}  // namespace wrenhold::ondrel
