#include "common/Themes/ThemeSwitcher.h"

#include "common/Settings/SettingsStore.h"

namespace wrenhold::desktop {

void ThemeSwitcher::Follow(AppTheme& theme, SettingsStore& store) {
    theme.SetVariant(ToVariant(store.Current().Theme));
    QObject::connect(&store, &SettingsStore::Changed, &theme,
                     [&theme, &store] { theme.SetVariant(ToVariant(store.Current().Theme)); });
}

ThemeVariant ThemeSwitcher::ToVariant(ThemeChoice choice) noexcept {
    switch (choice) {
        case ThemeChoice::Light: return ThemeVariant::Light;
        case ThemeChoice::Dark: return ThemeVariant::Dark;
        case ThemeChoice::System: break;
    }
    return ThemeVariant::Default;
}

}  // namespace wrenhold::desktop
