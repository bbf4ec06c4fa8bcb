#include "app/Views/SecretWindowModel.h"

#include "app/Services/DialogRecords.h"

namespace wrenhold::desktop {

SecretWindowModel::SecretWindowModel(const std::string& heading, const std::string& prompt, QObject* parent)
    : ViewModelBase(parent), heading_(QString::fromStdString(heading)), prompt_(QString::fromStdString(prompt)) {}

bool SecretWindowModel::accept(const QString& secret) {
    answer_ = SecretAnswer(secret.toStdString());
    return answer_.has_value();
}

}  // namespace wrenhold::desktop
