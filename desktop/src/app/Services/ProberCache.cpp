#include "app/Services/ProberCache.h"

#include "app/Services/ProjectStore.h"

#include <filesystem>
#include <utility>

namespace wrenhold::desktop {

ProberCache::ProberCache(core::Runtime& runtime, ondrel::OndrelProberOptions options)
    : runtime_(runtime), options_(std::move(options)) {}

ondrel::OndrelProber& ProberCache::For(std::string_view projectPath,
                                       const ondrel::SharedList<ondrel::OndrelMonitor>& monitors) {
    const std::filesystem::path full = ProjectStore::FullPath(projectPath);
    std::string key = full.string();
    const std::lock_guard lock(mutex_);
    auto found = probers_.find(key);
    if (found == probers_.end()) {
        ondrel::OndrelProberOptions options = options_;
        options.ProjectFile = full.filename().string();
        options.SecretScope.Project = full.string();
        Kept kept{std::make_unique<ondrel::OndrelProber>(runtime_, std::move(options)), {}};
        kept.Prober->KeepConnectionsFor(*monitors);
        kept.SizedFor = monitors;
        found = probers_.emplace(std::move(key), std::move(kept)).first;
    } else if (found->second.SizedFor != monitors) {
        // An edited project comes as a new list; the same list needs no counting again.
        found->second.Prober->KeepConnectionsFor(*monitors);
        found->second.SizedFor = monitors;
    }
    return *found->second.Prober;
}

std::size_t ProberCache::Count() const {
    const std::lock_guard lock(mutex_);
    return probers_.size();
}

void ProberCache::Clear() {
    // The probers end outside the lock: destroying one waits for its requests to stop.
    decltype(probers_) probers;
    {
        const std::lock_guard lock(mutex_);
        probers.swap(probers_);
    }
}

}  // namespace wrenhold::desktop
