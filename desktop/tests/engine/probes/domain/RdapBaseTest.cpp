#include "engine/probes/domain/RdapBase.h"

#include "engine/project/OndrelException.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace wrenhold::ondrel {
namespace {

TEST(RdapBaseTest, WithoutASettingLookUpsStartAtTheRedirectService) {
    EXPECT_EQ(RdapBase(std::nullopt), "https://rdap.org/domain/");
    EXPECT_EQ(RdapBase("  "), "https://rdap.org/domain/");
}

TEST(RdapBaseTest, ASettingNamesAnotherBase) {
    EXPECT_EQ(RdapBase(" https://rdap.registry.test/v1/domain/ "), "https://rdap.registry.test/v1/domain/");
    EXPECT_EQ(RdapBase("http://127.0.0.1:8080/domain/"), "http://127.0.0.1:8080/domain/");
}

TEST(RdapBaseTest, ASettingThatCannotTakeADomainIsRefusedWithWhatToDo) {
    for (const std::string_view bad : {"https://rdap.registry.test/domain", "ftp://rdap.registry.test/domain/",
                                       "rdap.registry.test/domain/", "https://rdap.registry.test/domain/?q="}) {
        try {
            (void)RdapBase(bad);
            ADD_FAILURE() << bad << " was taken";
        } catch (const OndrelException& e) {
            EXPECT_EQ(std::string(e.what()),
                      "WRENHOLD_RDAP_BASE is set to \"" + std::string(bad) +
                          "\", which is not an http or https address ending in \"/\". Set it to an RDAP base address "
                          "such as https://rdap.org/domain/, or remove it to use that one.");
        }
    }
}

}  // namespace
}  // namespace wrenhold::ondrel
