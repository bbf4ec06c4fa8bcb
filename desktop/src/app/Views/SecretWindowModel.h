#pragma once

#include "app/Services/IOndrelWindows.h"
#include "common/ViewModels/ViewModelBase.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <string>

namespace wrenhold::desktop {

// The model of the secret window (SecretWindow.qml): the caller's heading and prompt, the problem
// the caller's check found with the typed secret, and the secret Save gives. The window knows
// nothing of what the secret is for.
class SecretWindowModel : public ViewModelBase {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The secret window's model is made by the one who asks.")
    Q_PROPERTY(QString heading READ Heading CONSTANT)
    Q_PROPERTY(QString prompt READ Prompt CONSTANT)
    Q_PROPERTY(QString problem READ Problem NOTIFY problemChanged)
    Q_PROPERTY(bool hasProblem READ HasProblem NOTIFY problemChanged)

public:
    // The check may be empty: then every secret that is not blank is taken.
    SecretWindowModel(const std::string& heading, const std::string& prompt, IOndrelWindows::SecretCheck check,
                      QObject* parent = nullptr);

    [[nodiscard]] QString Heading() const { return heading_; }
    [[nodiscard]] QString Prompt() const { return prompt_; }
    [[nodiscard]] QString Problem() const { return problem_; }
    [[nodiscard]] bool HasProblem() const noexcept { return !problem_.isEmpty(); }

    // Save with the secret exactly as typed: false for a blank one, which keeps the window open with
    // nothing shown, and for one the check finds a problem with, which becomes the problem; otherwise
    // keeps it, spaces around it included, and gives true.
    Q_INVOKABLE bool accept(const QString& secret);

    // The secret of an accepted Save; none while the window was cancelled or is still open.
    [[nodiscard]] const std::optional<std::string>& Answer() const noexcept { return answer_; }

signals:
    void problemChanged();

private:
    QString heading_;
    QString prompt_;
    IOndrelWindows::SecretCheck check_;
    QString problem_;
    std::optional<std::string> answer_;
};

}  // namespace wrenhold::desktop
