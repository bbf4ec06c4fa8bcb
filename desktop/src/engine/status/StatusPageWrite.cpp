#include "engine/status/StatusPage.h"

#include "core/io/FileIo.h"
#include "core/runtime/Async.h"

#include <filesystem>

namespace wrenhold::ondrel {

boost::asio::awaitable<void> StatusPage::WriteAsync(core::Runtime& runtime, std::string path, std::string document,
                                                    core::CancelToken token) {
    auto write = [path = std::move(path), document = std::move(document)](const core::CancelToken& jobToken) {
        const std::filesystem::path target(path);
        if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path());
        // A web server or a colleague's browser reads the page, so it is readable by everyone.
        core::ReplaceFile(target, document, core::FileAccess::Public, jobToken);
    };
    co_await core::RunBlockingAsync(runtime, std::move(write), std::move(token));
}

}  // namespace wrenhold::ondrel
