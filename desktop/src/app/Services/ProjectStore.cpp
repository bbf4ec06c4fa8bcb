#include "app/Services/ProjectStore.h"

#include "app/Services/ProjectStoreJsonContext.h"
#include "common/Settings/StoreFile.h"
#include "common/Settings/StoreText.h"
#include "core/json/JsonReadError.h"
#include "core/paths/WrenholdPaths.h"
#include "core/text/Text.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace wrenhold::desktop {
namespace {

namespace fs = std::filesystem;

bool Listed(const std::vector<std::string>& projects, std::string_view path) {
    return std::any_of(projects.begin(), projects.end(),
                       [&](const std::string& entry) { return ProjectStore::Same(entry, path); });
}

}  // namespace

ProjectStore::ProjectStore(fs::path path) : path_(std::move(path)), projects_(Load()) {}

std::vector<std::string> ProjectStore::Load() const {
    // As with a missing file, anything that is not a file here means no list was saved yet.
    std::error_code notThere;
    if (!fs::is_regular_file(path_, notThere)) return {};
    const std::string text = ReadStoreText(path_);
    std::optional<ProjectFileList> list;
    try {
        list = ProjectStoreJsonContext::Read(text);
    } catch (const core::JsonReadError&) {
        StoreFile::KeepDamaged(path_);
        return {};
    }
    std::vector<std::string> projects;
    if (!list || !list->Projects) return projects;
    for (const std::optional<std::string>& entry : *list->Projects) {
        if (text::IsBlank(entry)) continue;
        const std::string_view trimmed = text::Trim(*entry);
        if (!Listed(projects, trimmed)) projects.emplace_back(trimmed);
    }
    return projects;
}

void ProjectStore::Add(std::string_view path) {
    const std::string full = FullPath(path).string();
    if (Listed(projects_, full)) return;
    std::vector<std::string> projects = projects_;
    projects.push_back(full);
    Write(std::move(projects));
}

void ProjectStore::Remove(std::string_view path) {
    std::vector<std::string> projects;
    std::copy_if(projects_.begin(), projects_.end(), std::back_inserter(projects),
                 [&](const std::string& entry) { return !Same(entry, path); });
    Write(std::move(projects));
}

fs::path ProjectStore::FullPath(std::string_view path) { return fs::absolute(fs::path(path)).lexically_normal(); }

bool ProjectStore::Same(std::string_view a, std::string_view b) {
    const fs::path fullA = FullPath(a);
    const fs::path fullB = FullPath(b);
    if (fullA == fullB) return true;
    std::error_code missing;
    return fs::equivalent(fullA, fullB, missing);
}

void ProjectStore::Write(std::vector<std::string> projects) {
    const ProjectFileList list{core::TextList(projects.begin(), projects.end())};
    StoreFile::Write(path_, ProjectStoreJsonContext::Write(list));
    projects_ = std::move(projects);
}

fs::path ProjectStore::ProjectsFolder() const {
    const fs::path folder = path_.has_parent_path() ? path_.parent_path() : core::WrenholdPaths::AppDataFolder();
    return folder / "projects";
}

fs::path ProjectStore::PathFor(std::string_view fileName) const { return ProjectsFolder() / fs::path(fileName); }

}  // namespace wrenhold::desktop
