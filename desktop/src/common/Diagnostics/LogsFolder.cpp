#include "common/Diagnostics/LogsFolder.h"

#include "core/diagnostics/LogFiles.h"
#include "core/paths/WrenholdPaths.h"

#include <QDesktopServices>
#include <QFile>
#include <QUrl>

namespace wrenhold::desktop {

std::filesystem::path LogsFolder::Path() {
    return core::WrenholdPaths::AppDataFolder() / "logs";
}

void LogsFolder::Open(QWindow* owner) {
    if (owner == nullptr) return;
    const std::filesystem::path folder = Path();
    try {
        core::diagnostics::CreateUserFolders(folder);
    } catch (const std::filesystem::filesystem_error&) {
        return;
    }
    // The launcher reports a folder it cannot open only as false; there is nothing more to do then.
    (void)QDesktopServices::openUrl(QUrl::fromLocalFile(QFile::decodeName(folder.c_str())));
}

}  // namespace wrenhold::desktop
