#pragma once

#include "common/ViewModels/ViewModelBase.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace wrenhold::desktop {

class AsyncCommand;
class SettingsStore;

// The settings window's model: the desktop settings being edited, and their save through the
// settings store, which makes them current and tells the theme and the diagnostics log at once. A
// new model is made each time the window opens, so it starts from the settings in force. UI thread
// only.
class SettingsViewModel : public ViewModelBase {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The settings model is made by the window that opens the settings.")
    Q_PROPERTY(QStringList themeNames READ ThemeNames CONSTANT)
    Q_PROPERTY(QString tenantId READ TenantId WRITE SetTenantId NOTIFY tenantIdChanged)
    Q_PROPERTY(QString rulesFile READ RulesFile WRITE SetRulesFile NOTIFY rulesFileChanged)
    Q_PROPERTY(bool showRulesFile READ ShowRulesFile CONSTANT)
    Q_PROPERTY(bool useAzureCli READ UseAzureCli WRITE SetUseAzureCli NOTIFY useAzureCliChanged)
    Q_PROPERTY(int themeIndex READ ThemeIndex WRITE SetThemeIndex NOTIFY themeIndexChanged)
    Q_PROPERTY(bool diagnostics READ Diagnostics WRITE SetDiagnostics NOTIFY diagnosticsChanged)
    Q_PROPERTY(QString logsFolder READ LogsFolder CONSTANT)
    Q_PROPERTY(QString error READ Error NOTIFY errorChanged)
    Q_PROPERTY(bool hasError READ HasError NOTIFY errorChanged)
    Q_PROPERTY(wrenhold::desktop::AsyncCommand* saveCommand READ SaveCommand CONSTANT)

public:
    // The fields start from the store's current settings. The rules file row is shown only with
    // `showRulesFile`; hidden, the stored rules file is saved back as it was (trimmed).
    SettingsViewModel(SettingsStore& store, bool showRulesFile, QObject* parent = nullptr);
    ~SettingsViewModel() override;

    // "Light", "Dark", "System": the theme drop-down's items, in the order of ThemeIndex.
    [[nodiscard]] static QStringList ThemeNames();

    [[nodiscard]] QString TenantId() const { return tenantId_; }
    void SetTenantId(const QString& value);
    [[nodiscard]] QString RulesFile() const { return rulesFile_; }
    void SetRulesFile(const QString& value);
    [[nodiscard]] bool ShowRulesFile() const noexcept { return showRulesFile_; }
    [[nodiscard]] bool UseAzureCli() const noexcept { return useAzureCli_; }
    void SetUseAzureCli(bool value);
    // The position of the theme in ThemeNames; -1 when the stored theme is none of them.
    [[nodiscard]] int ThemeIndex() const noexcept { return themeIndex_; }
    void SetThemeIndex(int value);
    [[nodiscard]] bool Diagnostics() const noexcept { return diagnostics_; }
    void SetDiagnostics(bool value);

    // Where the logs and crash reports are kept, as the data folder is now.
    [[nodiscard]] static QString LogsFolder();

    // Why the last save did not go through; null until one failed.
    [[nodiscard]] QString Error() const { return error_; }
    [[nodiscard]] bool HasError() const noexcept { return !error_.isNull(); }

    // Runs Save; always enabled.
    [[nodiscard]] AsyncCommand* SaveCommand();

    // Checks the fields and saves them; emits saved when the save went through, else sets Error:
    // "Rules file not found: " and the path (only while the rules file row is shown), or "Could
    // not save the settings: " and the file system's message. Other failures reach the caller.
    void Save();

    // Takes the file that the file picker gave as the rules file, when it is a local file.
    Q_INVOKABLE void usePickedRulesFile(const QUrl& file);

signals:
    void tenantIdChanged();
    void rulesFileChanged();
    void useAzureCliChanged();
    void themeIndexChanged();
    void diagnosticsChanged();
    void errorChanged();
    void saved();

private:
    QCoro::Task<> SaveAsync();

    SettingsStore& store_;
    bool showRulesFile_;
    QString tenantId_;
    QString rulesFile_;
    bool useAzureCli_;
    int themeIndex_;
    bool diagnostics_;
    QString error_;
    std::unique_ptr<AsyncCommand> saveCommand_;
};

}  // namespace wrenhold::desktop
