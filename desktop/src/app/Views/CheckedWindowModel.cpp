#include "app/Views/CheckedWindowModel.h"

#include <utility>

namespace wrenhold::desktop {

CheckedWindowModel::CheckedWindowModel(QString fallback, QObject* parent)
    : ViewModelBase(parent), fallback_(std::move(fallback)) {}

void CheckedWindowModel::Refuse(const std::optional<std::string>& problem) {
    SetProperty(problem_, problem ? QString::fromStdString(*problem) : fallback_,
                &CheckedWindowModel::problemChanged);
    SetProperty(hasProblem_, true, &CheckedWindowModel::hasProblemChanged);
}

}  // namespace wrenhold::desktop
