#pragma once

#include "app/Services/IOndrelWindows.h"
#include "app/Views/CheckedWindowModel.h"

#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <string>

namespace wrenhold::desktop {

// The model of the history store window (ServerWindow.qml): its heading, the sign-in choices with
// the one picked and the fields that choice shows, and the server OK gives once the caller's
// validator takes the fields.
class ServerWindowModel : public CheckedWindowModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString heading READ Heading CONSTANT)
    Q_PROPERTY(QStringList signIns READ SignIns CONSTANT)
    Q_PROPERTY(int signIn READ SignIn WRITE SetSignIn NOTIFY signInChanged)
    Q_PROPERTY(bool showsUser READ ShowsUser NOTIFY showsUserChanged)
    Q_PROPERTY(bool showsClient READ ShowsClient NOTIFY showsClientChanged)

public:
    // A window with no heading, no sign-in picked and a validator that takes nothing: every OK
    // asks for the server's name.
    explicit ServerWindowModel(QObject* parent = nullptr);
    // A window with its heading and Windows picked, whose OK asks `validator`.
    ServerWindowModel(const std::string& heading, IOndrelWindows::StoreValidator validator,
                      QObject* parent = nullptr);

    [[nodiscard]] QString Heading() const { return heading_; }
    // The choices of the sign-in list, in the order of their positions.
    [[nodiscard]] static QStringList SignIns();
    // The sign-in picked from a position of the list: outside the list the nearest end, so that
    // no choice counts as the first.
    [[nodiscard]] static monitor::MonitorSignIn Picked(int position) noexcept;

    // The position picked in the list, -1 for none.
    [[nodiscard]] int SignIn() const noexcept { return signIn_; }
    void SetSignIn(int position);
    // A SQL login shows the login's field.
    [[nodiscard]] bool ShowsUser() const noexcept { return showsUser_; }
    // A managed identity shows the client id's field.
    [[nodiscard]] bool ShowsClient() const noexcept { return showsClient_; }

    // OK with the fields as typed, hidden ones too, nothing trimmed: gives true once the validator
    // made a server of them; otherwise shows its problem.
    Q_INVOKABLE bool accept(const QString& server, const QString& database, const QString& user,
                            const QString& clientId, bool trustServerCertificate);

    // The server of an accepted OK; none while the window was cancelled or is still open.
    [[nodiscard]] const std::optional<monitor::WatchedServer>& Answer() const noexcept { return answer_; }

signals:
    void signInChanged();
    void showsUserChanged();
    void showsClientChanged();

private:
    QString heading_;
    IOndrelWindows::StoreValidator validator_;
    int signIn_ = -1;
    bool showsUser_ = false;
    bool showsClient_ = false;
    std::optional<monitor::WatchedServer> answer_;
};

}  // namespace wrenhold::desktop
