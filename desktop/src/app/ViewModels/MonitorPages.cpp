#include "app/ViewModels/MonitorPages.h"

#include "app/ViewModels/MonitorViewModel.h"
#include "core/text/Text.h"

#include <utility>

namespace wrenhold::desktop {

MonitorPages::MonitorPages() = default;

MonitorPages::~MonitorPages() = default;

std::string MonitorPages::KeyOf(const QString& path, const QString& monitorName) {
    return text::FoldCase((path + QChar(u'\n') + monitorName).toStdString());
}

MonitorViewModel* MonitorPages::Find(const QString& path, const QString& monitorName) const {
    const auto found = pages_.find(KeyOf(path, monitorName));
    return found == pages_.end() ? nullptr : found->second.get();
}

MonitorViewModel& MonitorPages::Put(const QString& path, const QString& monitorName,
                                    std::unique_ptr<MonitorViewModel> page) {
    std::unique_ptr<MonitorViewModel>& kept = pages_[KeyOf(path, monitorName)];
    kept = std::move(page);
    return *kept;
}

std::vector<std::unique_ptr<MonitorViewModel>> MonitorPages::Forget(const QString& path) {
    const std::string prefix = text::FoldCase((path + QChar(u'\n')).toStdString());
    std::vector<std::string> keys;
    for (const auto& [key, page] : pages_) {
        if (key.starts_with(prefix)) keys.push_back(key);
    }
    std::vector<std::unique_ptr<MonitorViewModel>> forgotten;
    forgotten.reserve(keys.size());
    for (const std::string& key : keys) {
        const auto found = pages_.find(key);
        forgotten.push_back(std::move(found->second));
        pages_.erase(found);
    }
    return forgotten;
}

}  // namespace wrenhold::desktop
