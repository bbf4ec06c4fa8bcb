#include "common/Settings/SettingsStore.h"

#include "common/Settings/DesktopJsonContext.h"
#include "common/Settings/StoreFile.h"
#include "common/Settings/StoreText.h"
#include "core/json/JsonReadError.h"

#include <system_error>
#include <utility>

namespace wrenhold::desktop {

namespace fs = std::filesystem;

SettingsStore::SettingsStore(fs::path path, QObject* parent) : QObject(parent), path_(std::move(path)) {
    current_ = Load();
}

DesktopSettings SettingsStore::Load() const {
    // As with a missing file, anything that is not a file here (or cannot be looked at) means no
    // settings were saved yet.
    std::error_code notThere;
    if (!fs::is_regular_file(path_, notThere)) return {};
    const std::string text = ReadStoreText(path_);
    try {
        return DesktopJsonContext::Read(text).value_or(DesktopSettings{});
    } catch (const core::JsonReadError&) {
        StoreFile::KeepDamaged(path_);
        return {};
    }
}

void SettingsStore::Save(const DesktopSettings& settings) {
    StoreFile::Write(path_, DesktopJsonContext::Write(settings));
    current_ = settings;
    emit Changed();
}

}  // namespace wrenhold::desktop
