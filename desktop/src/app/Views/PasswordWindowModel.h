#pragma once

#include "app/Services/DialogRecords.h"
#include "common/ViewModels/ViewModelBase.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <string>

namespace wrenhold::desktop {

// The model of the SQL login password window (PasswordWindow.qml): the heading that names the
// login and its server, the reason the password is needed, and the answer OK gives.
class PasswordWindowModel : public ViewModelBase {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The password window's model is made by the one who asks.")
    Q_PROPERTY(QString heading READ Heading CONSTANT)
    Q_PROPERTY(QString reason READ Reason CONSTANT)
    Q_PROPERTY(bool hasReason READ HasReason CONSTANT)

public:
    // `reason` says what needs the password; a blank one is not shown.
    PasswordWindowModel(const std::string& server, const std::string& login, const std::optional<std::string>& reason,
                        QObject* parent = nullptr);

    // "Password for <login> on <server>".
    [[nodiscard]] QString Heading() const { return heading_; }
    // The reason, or the empty text when it is blank.
    [[nodiscard]] QString Reason() const { return reason_; }
    [[nodiscard]] bool HasReason() const noexcept { return !reason_.isEmpty(); }

    // OK with the password exactly as typed: false for an empty one, which is no password and
    // keeps the window open; otherwise keeps the answer and gives true.
    Q_INVOKABLE bool accept(const QString& password, bool remember);

    // The answer of an accepted OK; none while the window was cancelled or is still open.
    [[nodiscard]] const std::optional<SqlPasswordAnswer>& Answer() const noexcept { return answer_; }

private:
    QString heading_;
    QString reason_;
    std::optional<SqlPasswordAnswer> answer_;
};

}  // namespace wrenhold::desktop
