// Loading and saving project files: the file work runs on the runtime's pool for blocking calls.
#include "engine/project/OndrelProject.h"

#include "core/io/FileIo.h"
#include "core/io/FileNotFoundException.h"
#include "core/io/SmallFile.h"
#include "core/io/TextDecoding.h"
#include "core/runtime/Async.h"
#include "monitor/MonitorProjectException.h"

#include <fmt/format.h>

#include <cstdint>
#include <filesystem>
#include <system_error>
#include <variant>

namespace wrenhold::ondrel {
namespace {

namespace fs = std::filesystem;

std::string FullPath(const std::string& path) { return fs::absolute(fs::path(path)).lexically_normal().string(); }

// Why a path that is there gives no project text, in the words of a project problem.
std::string RefusalText(const core::SmallFileRefusal& refusal) {
    using Reason = core::SmallFileRefusal::Reason;
    switch (refusal.Why) {
        case Reason::Folder:
            return "this is a folder, not a project file. Pick the project file itself.";
        case Reason::Pipe:
            return "this is a named pipe, not a regular file. Pick a project saved as a file.";
        case Reason::Device:
            return "this is a device, not a regular file. Pick a project saved as a file.";
        case Reason::Socket:
            return "this is a socket, not a regular file. Pick a project saved as a file.";
        case Reason::OtherKind:
            break;
        case Reason::TooLarge: {
            constexpr std::uintmax_t MiB = 1 << 20;
            return fmt::format("the file holds {} MiB, more than the {} MiB a project file may hold (64,000 "
                               "monitors take about 80 MB). Pick the project file itself.",
                               (refusal.Size + MiB - 1) / MiB, OndrelProject::MaxFileBytes / MiB);
        }
    }
    return "this is not a regular file. Pick a project saved as a file.";
}

OndrelProject Load(const std::string& full, const core::CancelToken& token) {
    std::variant<std::string, core::SmallFileRefusal> read;
    try {
        read = core::ReadSmallFileOrRefusal(full, OndrelProject::MaxFileBytes, token);
    } catch (const fs::filesystem_error& error) {
        if (error.code() != std::errc::no_such_file_or_directory) throw;
        throw core::FileNotFoundException("Project file not found: " + full, full, std::current_exception());
    }
    if (const auto* refused = std::get_if<core::SmallFileRefusal>(&read)) {
        throw monitor::MonitorProjectException(full, RefusalText(*refused), 0, 0);
    }
    token.ThrowIfCancellationRequested();
    return OndrelProject::Parse(core::DecodeText(std::get<std::string>(read)), full, token);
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
