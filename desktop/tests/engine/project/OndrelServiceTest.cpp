#include "engine/project/OndrelService.h"

#include "monitor/MonitorException.h"

#include <gtest/gtest.h>

namespace wrenhold::ondrel {
namespace {

using monitor::service::MonitorServiceLayout;
using monitor::service::ServicePlatform;

TEST(OndrelServiceTest, TheLayoutOfThisSystemCarriesThisProductsWords) {
    const MonitorServiceLayout layout = OndrelService::LayoutForThisSystem("wrenhold-ondrel");
    MonitorServiceLayout expected = MonitorServiceLayout::For(ServicePlatform::Linux, "wrenhold-ondrel");
    expected.Title = "Wrenhold Ondrel";
    expected.Summary =
        "Wrenhold Ondrel: checks sites, certificates, domains, hosts, ports, DNS, mail, FTP and heartbeats, keeps the "
        "history, and says when something is down.";
    EXPECT_EQ(layout, expected);
    EXPECT_EQ(layout.DefinitionPath, "/etc/systemd/system/wrenhold-ondrel.service");
}

TEST(OndrelServiceTest, ANameNoServiceMayHaveGivesTheLayoutsMessage) {
    try {
        (void)OndrelService::LayoutForThisSystem("wrenhold ondrel");
        ADD_FAILURE() << "no failure";
    } catch (const monitor::MonitorException& failure) {
        EXPECT_STREQ(failure.what(),
                     "A service's name is letters, digits and dashes, starting with a letter, up to 64, such as "
                     "wrenhold-monitor.");
    }
}

}  // namespace
}  // namespace wrenhold::ondrel
