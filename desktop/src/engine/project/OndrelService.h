#pragma once

#include "monitor/service/MonitorServiceLayout.h"

#include <string_view>

namespace wrenhold::ondrel {

// The collector service of this product: its layout on the system the program runs on, shown under
// this product's title and summary.
class OndrelService {
public:
    static constexpr std::string_view Name = "wrenhold-ondrel";
    static constexpr std::string_view Title = "Wrenhold Ondrel";
    static constexpr std::string_view Summary =
        "Wrenhold Ondrel: checks sites, certificates, domains, hosts, ports, DNS, mail, FTP and heartbeats, keeps "
        "the history, and says when something is down.";

    // The layout of the named service on this system, with no account and the system's folders. Keeps no
    // state; may be called from any thread. Throws MonitorException for a name no service may have.
    [[nodiscard]] static monitor::service::MonitorServiceLayout LayoutForThisSystem(std::string_view name);
};

}  // namespace wrenhold::ondrel
