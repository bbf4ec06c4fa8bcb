#include "app/Views/SecretWindowModel.h"

#include "app/Services/DialogRecords.h"

#include <utility>

namespace wrenhold::desktop {

SecretWindowModel::SecretWindowModel(const std::string& heading, const std::string& prompt,
                                     IOndrelWindows::SecretCheck check, QObject* parent)
    : ViewModelBase(parent),
      heading_(QString::fromStdString(heading)),
      prompt_(QString::fromStdString(prompt)),
      check_(std::move(check)) {}

bool SecretWindowModel::accept(const QString& secret) {
    std::optional<std::string> typed = SecretAnswer(secret.toStdString());
    if (!typed) return false;
    if (check_) {
        if (const std::optional<std::string> problem = check_(*typed)) {
            problem_ = QString::fromStdString(*problem);
            emit problemChanged();
            return false;
        }
    }
    answer_ = std::move(typed);
    return true;
}

}  // namespace wrenhold::desktop
