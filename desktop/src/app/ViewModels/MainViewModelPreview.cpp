// The main window's preview of the selected project's status page.
#include "app/ViewModels/MainViewModel.h"

#include "app/Services/IOndrelWindows.h"
#include "app/Services/OndrelServices.h"
#include "app/Services/PreviewFile.h"
#include "app/Services/StoreReads.h"
#include "app/ViewModels/ProjectItemViewModel.h"
#include "common/Async/RuntimeBridge.h"
#include "core/runtime/Async.h"
#include "core/runtime/Runtime.h"
#include "engine/project/OndrelProject.h"
#include "engine/status/StatusPage.h"
#include "engine/store/OndrelStore.h"

#include <QPointer>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace wrenhold::desktop {
namespace {

// The page is written on the blocking pool: the folder's checks and the file's writes wait on the disk.
boost::asio::awaitable<std::filesystem::path> WritePageAsync(core::Runtime& runtime, std::string fileName,
                                                             std::string document) {
    auto write = [fileName = std::move(fileName), document = std::move(document)](const core::CancelToken&) {
        return PreviewFile::Write(PreviewFile::Folder(), fileName, document);
    };
    co_return co_await core::RunBlockingAsync(runtime, std::move(write), {});
}

}  // namespace

QCoro::Task<> MainViewModel::PreviewStatusPageAsync() {
    const ProjectItemViewModel* entry = selectedProject_;
    if (entry == nullptr) co_return;
    // The project file refuses a status page without a history store; a page is never made without one.
    if (!entry->Project() || !entry->Project()->StatusPage || !entry->Project()->Store) {
        SetMessage(entry->Name() +
                   QStringLiteral(" has no status page. Add \"statusPage\": { \"path\": \"status.html\" } to its "
                                  "file, with a history store."));
        co_return;
    }
    const ondrel::OndrelProject project = *entry->Project();

    const QPointer<MainViewModel> self(this);
    std::vector<monitor::WatchedServer> servers{*project.Store};
    const bool given = co_await services_.EnsurePasswordsAsync(std::move(servers), std::nullopt);
    if (!self || !given) co_return;

    // Named: GCC 12 destroys a capturing lambda written inside a co_await expression twice.
    Work work = [this, project]() -> QCoro::Task<> { co_await WritePreviewAsync(project); };
    co_await ChangeAsync(QStringLiteral("Making the status page"), std::move(work));
}

QCoro::Task<> MainViewModel::WritePreviewAsync(ondrel::OndrelProject project) {
    const QPointer<MainViewModel> self(this);
    const std::shared_ptr<const ondrel::OndrelStore> store = co_await services_.StoreAsync(project, {});
    if (!self) co_return;
    core::Runtime& runtime = services_.Runtime();
    // Shared with the build, which may run twice and must not outlive what it reads.
    const auto shared = std::make_shared<const ondrel::OndrelProject>(std::move(project));
    const Time now = Now();
    // Named: GCC 12 destroys a capturing lambda written inside a co_await expression twice.
    auto build = [store, shared, now] {
        return ondrel::StatusPage::BuildAsync(*shared, *shared->StatusPage, *store, now, {});
    };
    const ondrel::StatusPageData data = co_await ReadMakingAsync(*this, runtime, *store, std::move(build));
    if (!self) co_return;

    const std::filesystem::path written = co_await RunOnRuntimeAsync(
        *this, runtime,
        WritePageAsync(runtime, PreviewFile::NameFor(shared->Name), ondrel::StatusPage::Render(data)), {});
    if (!self) co_return;
    co_await services_.Windows().OpenFileAsync(written.string());
    if (!self) co_return;

    const std::optional<std::string>& path = shared->StatusPage->Path;
    SetMessage(path ? QString::fromStdString("The status page is open in your browser. The collector writes it to " +
                                             *path + ".")
                    : QStringLiteral("The status page is open in your browser. The collector serves it at /status on "
                                     "its listener."));
}

}  // namespace wrenhold::desktop
