#include "common/ViewModels/SettingsViewModel.h"

#include "common/Commands/AsyncCommand.h"
#include "common/Diagnostics/DiagnosticsSwitch.h"
#include "common/Settings/SettingsStore.h"
#include "common/Themes/ThemeSwitcher.h"
#include "core/diagnostics/DiagnosticLog.h"
#include "core/io/FileIo.h"
#include "support/TempFolder.h"

#include <QSignalSpy>
#include <QUrl>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace wrenhold::desktop {
namespace {

namespace fs = std::filesystem;
using core::ReadFileBytes;

class SettingsViewModelTest : public ::testing::Test {
protected:
    void TearDown() override {
        AppTheme::Instance().SetVariant(ThemeVariant::Default);
        core::diagnostics::DiagnosticLog::TurnOff();
    }

    [[nodiscard]] fs::path File() const { return folder_.Path() / "data" / "desktop.json"; }

    // A store that holds the settings, and a model over it.
    SettingsViewModel& Open(const DesktopSettings& settings, bool showRulesFile = false) {
        store_ = std::make_unique<SettingsStore>(File());
        store_->Save(settings);
        model_ = std::make_unique<SettingsViewModel>(*store_, showRulesFile);
        return *model_;
    }

    // Saves through the model; gives whether it told of a save.
    bool Save() {
        const QSignalSpy saved(model_.get(), &SettingsViewModel::saved);
        model_->Save();
        return saved.count() == 1;
    }

    wrenhold::testing::TempFolder folder_;
    std::unique_ptr<SettingsStore> store_;
    std::unique_ptr<SettingsViewModel> model_;
};

TEST_F(SettingsViewModelTest, TheFieldsStartFromTheStoredSettings) {
    const SettingsViewModel& model =
        Open({.TenantId = "contoso", .RulesFile = "/rules/wrenhold.json", .UseAzureCli = true,
              .Theme = ThemeChoice::Dark, .Diagnostics = true});
    EXPECT_EQ(model.TenantId(), QStringLiteral("contoso"));
    EXPECT_EQ(model.RulesFile(), QStringLiteral("/rules/wrenhold.json"));
    EXPECT_TRUE(model.UseAzureCli());
    EXPECT_EQ(model.ThemeIndex(), 1);
    EXPECT_TRUE(model.Diagnostics());
    EXPECT_FALSE(model.ShowRulesFile());
    EXPECT_FALSE(model.HasError());
    EXPECT_EQ(SettingsViewModel::ThemeNames(), (QStringList{"Light", "Dark", "System"}));
}

TEST_F(SettingsViewModelTest, MissingTextsStartEmpty) {
    const SettingsViewModel& model = Open({});
    EXPECT_EQ(model.TenantId(), QString());
    EXPECT_EQ(model.RulesFile(), QString());
    EXPECT_EQ(model.ThemeIndex(), 2) << "System is last in the list";
}

struct ThemeCase {
    const char* Name;
    ThemeChoice Stored;
    int Index;
    ThemeChoice Saved;
};

// Test names show the case's name.
void PrintTo(const ThemeCase& c, std::ostream* out) { *out << c.Name; }

class SettingsThemeTest : public SettingsViewModelTest, public ::testing::WithParamInterface<ThemeCase> {};

TEST_P(SettingsThemeTest, TheDropDownShowsTheStoredThemeAndSavesItsChoice) {
    SettingsViewModel& model = Open({.Theme = GetParam().Stored});
    EXPECT_EQ(model.ThemeIndex(), GetParam().Index);
    ASSERT_TRUE(Save());
    EXPECT_EQ(store_->Current().Theme, GetParam().Saved);
}

INSTANTIATE_TEST_SUITE_P(
    Themes, SettingsThemeTest,
    ::testing::Values(ThemeCase{"Light", ThemeChoice::Light, 0, ThemeChoice::Light},
                      ThemeCase{"Dark", ThemeChoice::Dark, 1, ThemeChoice::Dark},
                      ThemeCase{"System", ThemeChoice::System, 2, ThemeChoice::System},
                      ThemeCase{"OutOfRangeSavesSystem", static_cast<ThemeChoice>(7), -1, ThemeChoice::System}),
    [](const auto& param) { return std::string(param.param.Name); });

TEST_F(SettingsViewModelTest, SavingWritesTheFileMakesItCurrentAndTellsOfIt) {
    SettingsViewModel& model = Open({});
    model.SetTenantId(QStringLiteral("  contoso "));
    model.SetUseAzureCli(true);
    model.SetThemeIndex(0);
    model.SetDiagnostics(true);
    ASSERT_TRUE(Save());
    const DesktopSettings expected{.TenantId = "contoso", .RulesFile = std::nullopt, .UseAzureCli = true,
                                   .Theme = ThemeChoice::Light, .Diagnostics = true};
    EXPECT_EQ(store_->Current(), expected);
    EXPECT_EQ(SettingsStore(File()).Current(), expected);
}

TEST_F(SettingsViewModelTest, ABlankTenantSavesAsNone) {
    SettingsViewModel& model = Open({.TenantId = "contoso"});
    model.SetTenantId(QStringLiteral(" \t "));
    ASSERT_TRUE(Save());
    EXPECT_EQ(store_->Current().TenantId, std::nullopt);
    EXPECT_NE(ReadFileBytes(File()).find("\"tenantId\": null"), std::string::npos);
}

TEST_F(SettingsViewModelTest, AHiddenRulesFileIsSavedBackWithoutACheck) {
    SettingsViewModel& model = Open({.RulesFile = " /gone/wrenhold.json "}, false);
    ASSERT_TRUE(Save());
    EXPECT_EQ(store_->Current().RulesFile, "/gone/wrenhold.json");
    EXPECT_FALSE(model.HasError());
}

TEST_F(SettingsViewModelTest, AShownRulesFileOfBlanksSavesAsNone) {
    Open({.RulesFile = "/gone/wrenhold.json"}, true).SetRulesFile(QStringLiteral("   "));
    ASSERT_TRUE(Save());
    EXPECT_EQ(store_->Current().RulesFile, std::nullopt);
}

TEST_F(SettingsViewModelTest, AShownRulesFileThatExistsIsSavedTrimmed) {
    const fs::path rules = folder_.Path() / "wrenhold.json";
    core::ReplaceFile(rules, "{}");
    Open({}, true).SetRulesFile(QString::fromStdString(" " + rules.string() + "\n"));
    ASSERT_TRUE(Save());
    EXPECT_EQ(store_->Current().RulesFile, rules.string());
}

TEST_F(SettingsViewModelTest, AShownRulesFileThatIsMissingStopsTheSave) {
    SettingsViewModel& model = Open({.TenantId = "before"}, true);
    const std::string before = ReadFileBytes(File());
    model.SetTenantId(QStringLiteral("after"));
    model.SetRulesFile(QStringLiteral(" /gone/wrenhold.json "));
    const QSignalSpy errors(&model, &SettingsViewModel::errorChanged);
    EXPECT_FALSE(Save());
    EXPECT_EQ(model.Error(), QStringLiteral("Rules file not found: /gone/wrenhold.json"));
    EXPECT_EQ(errors.count(), 1);
    EXPECT_EQ(ReadFileBytes(File()), before);
    EXPECT_EQ(store_->Current().TenantId, "before");
}

TEST_F(SettingsViewModelTest, ASaveTheFileSystemRefusesSaysWhyAndChangesNothing) {
    SettingsViewModel& model = Open({.TenantId = "before"});
    // A folder in the settings file's place cannot be replaced by the new file.
    fs::remove(File());
    fs::create_directories(File() / "blocked");
    model.SetTenantId(QStringLiteral("after"));
    const QSignalSpy changed(store_.get(), &SettingsStore::Changed);
    EXPECT_FALSE(Save());
    EXPECT_TRUE(model.Error().startsWith(QStringLiteral("Could not save the settings: "))) << model.Error().toStdString();
    EXPECT_GT(model.Error().size(), QStringLiteral("Could not save the settings: ").size());
    EXPECT_EQ(store_->Current().TenantId, "before");
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(SettingsViewModelTest, AFieldTellsOfAChangeOnlyWhenItsValueDiffers) {
    SettingsViewModel& model = Open({.TenantId = "contoso"});
    const QSignalSpy changing(&model, &ViewModelBase::propertyChanging);
    const QSignalSpy tenant(&model, &SettingsViewModel::tenantIdChanged);
    model.SetTenantId(QStringLiteral("contoso"));
    model.SetThemeIndex(2);
    EXPECT_EQ(changing.count(), 0);
    model.SetTenantId(QStringLiteral("Contoso"));
    EXPECT_EQ(tenant.count(), 1) << "texts compare case-sensitively";
    ASSERT_EQ(changing.count(), 1);
    EXPECT_EQ(changing.at(0).at(0).toString(), QStringLiteral("tenantId"));
}

TEST_F(SettingsViewModelTest, TheSaveCommandSaves) {
    SettingsViewModel& model = Open({});
    model.SetTenantId(QStringLiteral("contoso"));
    const QSignalSpy saved(&model, &SettingsViewModel::saved);
    ASSERT_TRUE(model.SaveCommand()->canExecute());
    model.SaveCommand()->execute();
    EXPECT_EQ(saved.count(), 1);
    EXPECT_EQ(store_->Current().TenantId, "contoso");
}

TEST_F(SettingsViewModelTest, APickedLocalFileBecomesTheRulesFile) {
    SettingsViewModel& model = Open({.RulesFile = "/before.json"}, true);
    model.usePickedRulesFile(QUrl(QStringLiteral("https://wrenhold.example/rules.json")));
    EXPECT_EQ(model.RulesFile(), QStringLiteral("/before.json"));
    model.usePickedRulesFile(QUrl::fromLocalFile(QStringLiteral("/rules/wrenhold.json")));
    EXPECT_EQ(model.RulesFile(), QStringLiteral("/rules/wrenhold.json"));
}

TEST_F(SettingsViewModelTest, TheLogsFolderIsReadFromTheDataFolderAsItIsNow) {
    const char* old = std::getenv("XDG_DATA_HOME");
    const std::optional<std::string> kept = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("XDG_DATA_HOME", folder_.Path().c_str(), 1);
    EXPECT_EQ(SettingsViewModel::LogsFolder(), QString::fromStdString((folder_.Path() / "Wrenhold" / "logs").string()));
    if (kept) {
        ::setenv("XDG_DATA_HOME", kept->c_str(), 1);
    } else {
        ::unsetenv("XDG_DATA_HOME");
    }
}

TEST_F(SettingsViewModelTest, ASaveSwitchesTheThemeAndTheDiagnosticsLogAtOnce) {
    SettingsViewModel& model = Open({.Theme = ThemeChoice::Dark});
    ThemeSwitcher::Follow(AppTheme::Instance(), *store_);
    DiagnosticsSwitch::Follow(*store_, folder_.Path() / "logs");
    EXPECT_EQ(AppTheme::Instance().Variant(), ThemeVariant::Dark);
    EXPECT_FALSE(core::diagnostics::DiagnosticLog::IsOn());

    model.SetThemeIndex(0);
    model.SetDiagnostics(true);
    ASSERT_TRUE(Save());
    EXPECT_EQ(AppTheme::Instance().Variant(), ThemeVariant::Light);
    EXPECT_FALSE(AppTheme::Instance().Dark());
    EXPECT_TRUE(core::diagnostics::DiagnosticLog::IsOn());

    model.SetThemeIndex(2);
    model.SetDiagnostics(false);
    ASSERT_TRUE(Save());
    EXPECT_EQ(AppTheme::Instance().Variant(), ThemeVariant::Default);
    EXPECT_FALSE(core::diagnostics::DiagnosticLog::IsOn());
}

}  // namespace
}  // namespace wrenhold::desktop
