#include "common/Themes/AppTheme.h"

#include <QEvent>
#include <QGuiApplication>
#include <QJSEngine>
#include <QPalette>

namespace wrenhold::desktop {
namespace {

// The system draws dark when its window text is lighter than its windows, as Qt Quick Controls
// judges its own "System" theme.
bool SystemIsDark() {
    const QPalette palette = QGuiApplication::palette();
    return palette.color(QPalette::WindowText).lightness() > palette.color(QPalette::Window).lightness();
}

}  // namespace

AppTheme& AppTheme::Instance() {
    static AppTheme theme;
    return theme;
}

AppTheme* AppTheme::create(QQmlEngine* /*engine*/, QJSEngine* /*scriptEngine*/) {
    AppTheme& theme = Instance();
    QJSEngine::setObjectOwnership(&theme, QJSEngine::CppOwnership);
    return &theme;
}

AppTheme::AppTheme() {
    if (QCoreApplication* application = QCoreApplication::instance()) application->installEventFilter(this);
    Update();
}

void AppTheme::SetVariant(ThemeVariant variant) {
    variant_ = variant;
    Update();
}

bool AppTheme::eventFilter(QObject* watched, QEvent* event) {
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange) Update();
    return QObject::eventFilter(watched, event);
}

void AppTheme::Update() {
    const bool dark = variant_ == ThemeVariant::Dark || (variant_ == ThemeVariant::Default && SystemIsDark());
    if (dark == dark_) return;
    dark_ = dark;
    emit darkChanged();
}

}  // namespace wrenhold::desktop
