#pragma once

#include "common/Settings/SettingsStore.h"
#include "common/Themes/ThemeSwitcher.h"
#include "common/ViewModels/SettingsViewModel.h"
#include "core/io/FileIo.h"
#include "support/TempFolder.h"

#include <QJSEngine>
#include <QObject>
#include <QString>

#include <filesystem>
#include <memory>
#include <vector>

namespace wrenhold::testing {

// Settings windows for the QML tests: models over a settings store of their own, whose theme the
// application's theme follows, and the stored file to look at.
class SettingsHarness : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString rulesFile READ rulesFile CONSTANT)

public:
    // A new model over settings that hold the theme (a ThemeChoice number) and the rules file.
    Q_INVOKABLE wrenhold::desktop::SettingsViewModel* open(bool showRulesFile, int theme,
                                                           const QString& rulesFile = {}) {
        if (!store_) {
            store_ = std::make_unique<desktop::SettingsStore>(folder_.Path() / "desktop.json");
            desktop::ThemeSwitcher::Follow(desktop::AppTheme::Instance(), *store_);
        }
        desktop::DesktopSettings settings;
        settings.Theme = static_cast<desktop::ThemeChoice>(theme);
        if (!rulesFile.isEmpty()) settings.RulesFile = rulesFile.toStdString();
        store_->Save(settings);
        models_.push_back(std::make_unique<desktop::SettingsViewModel>(*store_, showRulesFile));
        QJSEngine::setObjectOwnership(models_.back().get(), QJSEngine::CppOwnership);
        return models_.back().get();
    }

    // The settings file as it is on the disk.
    Q_INVOKABLE QString storedText() const {
        return QString::fromStdString(core::ReadFileBytes(folder_.Path() / "desktop.json"));
    }

    // A rules file that exists.
    [[nodiscard]] QString rulesFile() const {
        const std::filesystem::path path = folder_.Path() / "wrenhold.json";
        if (!std::filesystem::exists(path)) core::ReplaceFile(path, "{}");
        return QString::fromStdString(path.string());
    }

private:
    TempFolder folder_;
    std::unique_ptr<desktop::SettingsStore> store_;
    std::vector<std::unique_ptr<desktop::SettingsViewModel>> models_;
};

}  // namespace wrenhold::testing
