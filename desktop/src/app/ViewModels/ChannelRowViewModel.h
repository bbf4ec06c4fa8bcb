#pragma once

#include "common/ViewModels/ViewModelBase.h"
#include "monitor/alerts/AlertChannel.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace wrenhold::desktop {

// One alert channel of the selected project: where it sends and whether its secret is saved.
class ChannelRowViewModel : public ViewModelBase {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A channel row comes from the main window's model.")
    Q_PROPERTY(QString name READ Name CONSTANT)
    Q_PROPERTY(QString kind READ Kind CONSTANT)
    Q_PROPERTY(bool secretSaved READ SecretSaved NOTIFY secretSavedChanged)
    Q_PROPERTY(QString description READ Description NOTIFY secretSavedChanged)

public:
    explicit ChannelRowViewModel(monitor::alerts::AlertChannel channel, QObject* parent = nullptr);

    [[nodiscard]] const monitor::alerts::AlertChannel& Channel() const noexcept { return channel_; }
    [[nodiscard]] QString Name() const { return QString::fromStdString(channel_.Name); }
    // "Email to a@example.com, b@example.com", "Teams" or "Slack".
    [[nodiscard]] QString Kind() const;

    // Whether the channel's secret is in the system's secret store.
    [[nodiscard]] bool SecretSaved() const noexcept { return secretSaved_; }
    // Announces secretSaved and the description when it differs.
    void SetSecretSaved(bool saved);

    // The kind and whether its secret is saved, or that it needs none.
    [[nodiscard]] QString Description() const;

signals:
    void secretSavedChanged();

private:
    monitor::alerts::AlertChannel channel_;
    bool secretSaved_ = false;
};

}  // namespace wrenhold::desktop
