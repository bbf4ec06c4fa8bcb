#pragma once

// The list of row view models lives with the desktop foundation, so that the foundation's own
// models (the assistant's chat) can use it; the application's code keeps including it from here.
#include "common/ViewModels/ObjectListModel.h"
