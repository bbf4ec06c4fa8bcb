#include "common/ViewModels/SettingsViewModel.h"

#include "common/Commands/AsyncCommand.h"
#include "common/Diagnostics/CrashHandler.h"
#include "common/Diagnostics/LogsFolder.h"
#include "common/Settings/SettingsStore.h"
#include "core/text/Text.h"

#include <QFile>

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace wrenhold::desktop {
namespace {

namespace fs = std::filesystem;

// The themes in the order of the drop-down.
constexpr std::array<ThemeChoice, 3> Themes = {ThemeChoice::Light, ThemeChoice::Dark, ThemeChoice::System};

int IndexOf(ThemeChoice theme) {
    for (std::size_t index = 0; index < Themes.size(); ++index) {
        if (Themes[index] == theme) return static_cast<int>(index);
    }
    return -1;
}

// No selection saves as System.
ThemeChoice ThemeAt(int index) {
    if (index < 0 || index >= static_cast<int>(Themes.size())) return ThemeChoice::System;
    return Themes[static_cast<std::size_t>(index)];
}

QString TextOf(const std::optional<std::string>& value) {
    return value ? QString::fromStdString(*value) : QString();
}

std::optional<std::string> NoneWhenEmpty(std::string_view value) {
    if (value.empty()) return std::nullopt;
    return std::string(value);
}

}  // namespace

SettingsViewModel::SettingsViewModel(SettingsStore& store, bool showRulesFile, QObject* parent)
    : ViewModelBase(parent),
      store_(store),
      showRulesFile_(showRulesFile),
      tenantId_(TextOf(store.Current().TenantId)),
      rulesFile_(TextOf(store.Current().RulesFile)),
      useAzureCli_(store.Current().UseAzureCli),
      themeIndex_(IndexOf(store.Current().Theme)),
      diagnostics_(store.Current().Diagnostics) {}

SettingsViewModel::~SettingsViewModel() = default;

QStringList SettingsViewModel::ThemeNames() {
    return {QStringLiteral("Light"), QStringLiteral("Dark"), QStringLiteral("System")};
}

void SettingsViewModel::SetTenantId(const QString& value) {
    SetProperty(tenantId_, value, &SettingsViewModel::tenantIdChanged);
}

void SettingsViewModel::SetRulesFile(const QString& value) {
    SetProperty(rulesFile_, value, &SettingsViewModel::rulesFileChanged);
}

void SettingsViewModel::SetUseAzureCli(bool value) {
    SetProperty(useAzureCli_, value, &SettingsViewModel::useAzureCliChanged);
}

void SettingsViewModel::SetThemeIndex(int value) {
    SetProperty(themeIndex_, value, &SettingsViewModel::themeIndexChanged);
}

void SettingsViewModel::SetDiagnostics(bool value) {
    SetProperty(diagnostics_, value, &SettingsViewModel::diagnosticsChanged);
}

QString SettingsViewModel::LogsFolder() {
    return QFile::decodeName(LogsFolder::Path().c_str());
}

AsyncCommand* SettingsViewModel::SaveCommand() {
    if (!saveCommand_) {
        // A failure other than the two Save words is unexpected: crash handling shows it.
        saveCommand_ = std::make_unique<AsyncCommand>([this] { return SaveAsync(); },
                                                      [](const std::exception_ptr& failure) {
                                                          CrashHandler::OnScreenError(failure);
                                                      });
    }
    return saveCommand_.get();
}

QCoro::Task<> SettingsViewModel::SaveAsync() {
    Save();
    co_return;
}

void SettingsViewModel::Save() {
    const std::string rulesFile(text::Trim(rulesFile_.toStdString()));
    if (showRulesFile_ && !rulesFile.empty()) {
        std::error_code notThere;
        if (!fs::is_regular_file(fs::path(rulesFile), notThere)) {
            SetProperty(error_, QStringLiteral("Rules file not found: ") + QString::fromStdString(rulesFile),
                        &SettingsViewModel::errorChanged);
            return;
        }
    }
    DesktopSettings settings;
    settings.TenantId = NoneWhenEmpty(text::Trim(tenantId_.toStdString()));
    settings.RulesFile = NoneWhenEmpty(rulesFile);
    settings.UseAzureCli = useAzureCli_;
    settings.Theme = ThemeAt(themeIndex_);
    settings.Diagnostics = diagnostics_;
    try {
        store_.Save(settings);
    } catch (const fs::filesystem_error& failure) {
        SetProperty(error_, QStringLiteral("Could not save the settings: ") + QString::fromUtf8(failure.what()),
                    &SettingsViewModel::errorChanged);
        return;
    }
    emit saved();
}

void SettingsViewModel::usePickedRulesFile(const QUrl& file) {
    if (file.isLocalFile()) SetRulesFile(file.toLocalFile());
}

}  // namespace wrenhold::desktop
