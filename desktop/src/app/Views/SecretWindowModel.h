#pragma once

#include "common/ViewModels/ViewModelBase.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <string>

namespace wrenhold::desktop {

// The model of the secret window (SecretWindow.qml): the caller's heading and prompt, and the
// secret Save gives. The window knows nothing of what the secret is for.
class SecretWindowModel : public ViewModelBase {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The secret window's model is made by the one who asks.")
    Q_PROPERTY(QString heading READ Heading CONSTANT)
    Q_PROPERTY(QString prompt READ Prompt CONSTANT)

public:
    SecretWindowModel(const std::string& heading, const std::string& prompt, QObject* parent = nullptr);

    [[nodiscard]] QString Heading() const { return heading_; }
    [[nodiscard]] QString Prompt() const { return prompt_; }

    // Save with the secret exactly as typed: false for a blank one, which keeps the window open;
    // otherwise keeps it, spaces around it included, and gives true.
    Q_INVOKABLE bool accept(const QString& secret);

    // The secret of an accepted Save; none while the window was cancelled or is still open.
    [[nodiscard]] const std::optional<std::string>& Answer() const noexcept { return answer_; }

private:
    QString heading_;
    QString prompt_;
    std::optional<std::string> answer_;
};

}  // namespace wrenhold::desktop
