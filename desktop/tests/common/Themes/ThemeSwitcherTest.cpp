#include "common/Themes/ThemeSwitcher.h"

#include "common/Settings/SettingsStore.h"
#include "support/TempFolder.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace wrenhold::desktop {
namespace {

struct VariantCase {
    const char* Name;
    ThemeChoice Choice;
    ThemeVariant Variant;
};

// Test names show the case's name.
void PrintTo(const VariantCase& c, std::ostream* out) { *out << c.Name; }

class ThemeVariantTest : public ::testing::TestWithParam<VariantCase> {};

TEST_P(ThemeVariantTest, EachChoiceHasItsVariant) {
    EXPECT_EQ(ThemeSwitcher::ToVariant(GetParam().Choice), GetParam().Variant);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, ThemeVariantTest,
    ::testing::Values(VariantCase{"Light", ThemeChoice::Light, ThemeVariant::Light},
                      VariantCase{"Dark", ThemeChoice::Dark, ThemeVariant::Dark},
                      VariantCase{"System", ThemeChoice::System, ThemeVariant::Default},
                      VariantCase{"OutOfRange", static_cast<ThemeChoice>(7), ThemeVariant::Default}),
    [](const auto& param) { return std::string(param.param.Name); });

class ThemeSwitcherTest : public ::testing::Test {
protected:
    void TearDown() override { AppTheme::Instance().SetVariant(ThemeVariant::Default); }

    wrenhold::testing::TempFolder folder_;
};

TEST_F(ThemeSwitcherTest, FollowsTheStoreAtOnceAndAfterEverySave) {
    SettingsStore store(folder_.Path() / "desktop.json");
    store.Save({.Theme = ThemeChoice::Dark});
    AppTheme& theme = AppTheme::Instance();
    const QSignalSpy darkChanged(&theme, &AppTheme::darkChanged);

    ThemeSwitcher::Follow(theme, store);
    EXPECT_EQ(theme.Variant(), ThemeVariant::Dark);
    EXPECT_TRUE(theme.Dark());

    store.Save({.Theme = ThemeChoice::Light});
    EXPECT_EQ(theme.Variant(), ThemeVariant::Light);
    EXPECT_FALSE(theme.Dark());
    EXPECT_EQ(darkChanged.count(), 2);

    store.Save({.Theme = ThemeChoice::System});
    EXPECT_EQ(theme.Variant(), ThemeVariant::Default);
}

TEST_F(ThemeSwitcherTest, TheDefaultVariantFollowsTheSystemsPalette) {
    AppTheme& theme = AppTheme::Instance();
    theme.SetVariant(ThemeVariant::Default);
    const QPalette light = QGuiApplication::palette();
    EXPECT_FALSE(theme.Dark()) << "the offscreen platform draws light";

    QPalette dark = light;
    dark.setColor(QPalette::Window, QColor(QStringLiteral("#202020")));
    dark.setColor(QPalette::WindowText, QColor(QStringLiteral("#F0F0F0")));
    QGuiApplication::setPalette(dark);
    EXPECT_TRUE(theme.Dark());

    theme.SetVariant(ThemeVariant::Light);
    EXPECT_FALSE(theme.Dark()) << "a variant asked for wins over the system";

    QGuiApplication::setPalette(light);
    theme.SetVariant(ThemeVariant::Default);
    EXPECT_FALSE(theme.Dark());
}

}  // namespace
}  // namespace wrenhold::desktop
