#include "app/Views/ServerWindowModel.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

namespace wrenhold::desktop {
namespace {

using monitor::MonitorSignIn;

struct SignInChoice {
    const char* Text;
    MonitorSignIn SignIn;
};

// The sign-in list, by position.
constexpr std::array<SignInChoice, 4> Choices{{
    {"Windows: the account Ondrel runs as", MonitorSignIn::Windows},
    {"Entra: your Wrenhold account", MonitorSignIn::Entra},
    {"A SQL login", MonitorSignIn::SqlLogin},
    {"Azure managed identity, for a collector in Azure", MonitorSignIn::ManagedIdentity},
}};

const QString NoServer = QStringLiteral("Type the server's name.");

}  // namespace

ServerWindowModel::ServerWindowModel(QObject* parent) : CheckedWindowModel(NoServer, parent) {}

ServerWindowModel::ServerWindowModel(const std::string& heading, IOndrelWindows::StoreValidator validator,
                                     QObject* parent)
    : CheckedWindowModel(NoServer, parent),
      heading_(QString::fromStdString(heading)),
      validator_(std::move(validator)) {
    SetSignIn(0);
}

QStringList ServerWindowModel::SignIns() {
    QStringList texts;
    for (const SignInChoice& choice : Choices) texts.append(QString::fromUtf8(choice.Text));
    return texts;
}

MonitorSignIn ServerWindowModel::Picked(int position) noexcept {
    return Choices[static_cast<std::size_t>(std::clamp(position, 0, static_cast<int>(Choices.size()) - 1))].SignIn;
}

void ServerWindowModel::SetSignIn(int position) {
    SetProperty(signIn_, position, &ServerWindowModel::signInChanged);
    SetProperty(showsUser_, Picked(signIn_) == MonitorSignIn::SqlLogin, &ServerWindowModel::showsUserChanged);
    SetProperty(showsClient_, Picked(signIn_) == MonitorSignIn::ManagedIdentity,
                &ServerWindowModel::showsClientChanged);
}

bool ServerWindowModel::accept(const QString& server, const QString& database, const QString& user,
                               const QString& clientId, bool trustServerCertificate) {
    const ServerFields fields{.Server = server.toStdString(),
                              .Database = database.toStdString(),
                              .SignIn = Picked(signIn_),
                              .User = user.toStdString(),
                              .ClientId = clientId.toStdString(),
                              .TrustServerCertificate = trustServerCertificate};
    return Check(validator_, fields, answer_);
}

}  // namespace wrenhold::desktop
