#include "app/Views/PasswordWindowModel.h"

#include "core/text/Text.h"

namespace wrenhold::desktop {

PasswordWindowModel::PasswordWindowModel(const std::string& server, const std::string& login,
                                         const std::optional<std::string>& reason, QObject* parent)
    : ViewModelBase(parent),
      heading_(QString::fromStdString("Password for " + login + " on " + server)),
      reason_(text::IsBlank(reason) ? QString() : QString::fromStdString(*reason)) {}

bool PasswordWindowModel::accept(const QString& password, bool remember) {
    answer_ = SqlPasswordAnswer::From(password.toStdString(), remember);
    return answer_.has_value();
}

}  // namespace wrenhold::desktop
