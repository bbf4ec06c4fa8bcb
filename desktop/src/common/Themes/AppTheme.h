#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QEvent;
class QJSEngine;
class QQmlEngine;

namespace wrenhold::desktop {

// The theme variants the application can ask for.
enum class ThemeVariant {
    Default,  // follow the operating system's light or dark setting
    Light,
    Dark,
};

// The application's theme: the variant asked for and whether the windows draw dark. The shared
// styles (WrenholdStyles) follow `dark`, so every window recolours at once when it changes. With the
// default variant, `dark` follows the system's palette, also when the system changes it. One per
// process; forms reach it as the QML singleton AppTheme. UI thread only.
class AppTheme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool dark READ Dark NOTIFY darkChanged)

public:
    [[nodiscard]] static AppTheme& Instance();
    // The process's one theme for every QML engine; the engines do not own it.
    static AppTheme* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    [[nodiscard]] ThemeVariant Variant() const noexcept { return variant_; }
    void SetVariant(ThemeVariant variant);

    [[nodiscard]] bool Dark() const noexcept { return dark_; }

signals:
    void darkChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AppTheme();
    void Update();

    ThemeVariant variant_ = ThemeVariant::Default;
    bool dark_ = false;
};

}  // namespace wrenhold::desktop
