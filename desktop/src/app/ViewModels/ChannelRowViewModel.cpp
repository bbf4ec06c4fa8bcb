#include "app/ViewModels/ChannelRowViewModel.h"

#include "common/ViewModels/AnnouncedChange.h"

#include <QStringList>

namespace wrenhold::desktop {

ChannelRowViewModel::ChannelRowViewModel(monitor::alerts::AlertChannel channel, QObject* parent)
    : ViewModelBase(parent), channel_(std::move(channel)) {}

QString ChannelRowViewModel::Kind() const {
    using monitor::alerts::AlertChannelKind;
    switch (channel_.Kind) {
        case AlertChannelKind::Teams: return QStringLiteral("Teams");
        case AlertChannelKind::Slack: return QStringLiteral("Slack");
        case AlertChannelKind::Email: break;
    }
    QStringList recipients;
    if (channel_.To) {
        for (const std::string& to : **channel_.To) recipients << QString::fromStdString(to);
    }
    return QStringLiteral("Email to ") + recipients.join(QStringLiteral(", "));
}

void ChannelRowViewModel::SetSecretSaved(bool saved) {
    if (saved == secretSaved_) return;
    ChangeAnnounced(*this, {QStringLiteral("secretSaved"), QStringLiteral("description")}, [&] {
        secretSaved_ = saved;
        emit secretSavedChanged();
    });
}

QString ChannelRowViewModel::Description() const {
    if (!channel_.NeedsSecret()) return Kind() + QStringLiteral(", needs no secret");
    return Kind() + (secretSaved_ ? QStringLiteral(", secret saved") : QStringLiteral(", secret not saved"));
}

}  // namespace wrenhold::desktop
