#include "app/ViewModels/HostRowViewModel.h"

namespace wrenhold::desktop {

HostRowViewModel::HostRowViewModel(QObject* parent) : StateItemViewModel(std::nullopt, parent) {}

}  // namespace wrenhold::desktop
