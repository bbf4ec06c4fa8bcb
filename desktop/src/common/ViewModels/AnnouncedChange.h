#pragma once

#include "common/ViewModels/ViewModelBase.h"

#include <QString>

#include <initializer_list>

namespace wrenhold::desktop {

// Makes a change that alters several properties of a model at once: announces each of them as
// changing, in the given order, runs `change` (which stores the value and raises the NOTIFY
// signals), then announces each as changed in the same order. The caller has checked that the value
// differs.
template <typename Change>
void ChangeAnnounced(ViewModelBase& model, std::initializer_list<QString> properties, Change&& change) {
    for (const QString& property : properties) emit model.propertyChanging(property);
    change();
    for (const QString& property : properties) emit model.propertyChanged(property);
}

}  // namespace wrenhold::desktop
