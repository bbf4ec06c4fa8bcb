#include "engine/project/OndrelService.h"

namespace wrenhold::ondrel {
namespace {

using monitor::service::ServicePlatform;

constexpr ServicePlatform ThisSystem =
#if defined(_WIN32)
    ServicePlatform::Windows;
#elif defined(__APPLE__)
    ServicePlatform::Mac;
#else
    ServicePlatform::Linux;
#endif

}  // namespace

monitor::service::MonitorServiceLayout OndrelService::LayoutForThisSystem(std::string_view name) {
    monitor::service::MonitorServiceLayout layout = monitor::service::MonitorServiceLayout::For(ThisSystem, name);
    layout.Title = std::string(Title);
    layout.Summary = std::string(Summary);
    return layout;
}

}  // namespace wrenhold::ondrel
