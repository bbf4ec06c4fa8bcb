#pragma once

#include <QString>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace wrenhold::desktop {

class MonitorViewModel;

// The monitor pages the main window has opened, each kept under its project file's path and its
// monitor's name (compared ignoring case) until the pages of that file are forgotten, so that
// returning to a monitor shows the page as it was left.
class MonitorPages {
public:
    MonitorPages();
    MonitorPages(const MonitorPages&) = delete;
    MonitorPages& operator=(const MonitorPages&) = delete;
    ~MonitorPages();

    // The page of that monitor of that file; null when none is open.
    [[nodiscard]] MonitorViewModel* Find(const QString& path, const QString& monitorName) const;

    // Keeps the page under the file and monitor, in place of any kept there; gives it.
    MonitorViewModel& Put(const QString& path, const QString& monitorName, std::unique_ptr<MonitorViewModel> page);

    // Takes out the pages of the file's monitors and hands them over, so that the caller lets them
    // go once nothing shows them.
    [[nodiscard]] std::vector<std::unique_ptr<MonitorViewModel>> Forget(const QString& path);

private:
    // The path, a line feed and the name, case folded.
    [[nodiscard]] static std::string KeyOf(const QString& path, const QString& monitorName);

    std::unordered_map<std::string, std::unique_ptr<MonitorViewModel>> pages_;
};

}  // namespace wrenhold::desktop
