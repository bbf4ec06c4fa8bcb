#include "engine/probes/aws/AzureProbe.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace wrenhold::ondrel {
namespace {

struct TypeCase {
    const char* id;
    std::optional<AzureResourceType> expected;
};

void PrintTo(const TypeCase& c, std::ostream* out) { *out << testing::PrintToString(std::string(c.id)); }

class AzureTypeOfTest : public testing::TestWithParam<TypeCase> {};

TEST_P(AzureTypeOfTest, NamesTheWatchedType) { EXPECT_EQ(AzureProbe::TypeOf(GetParam().id), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Watched, AzureTypeOfTest,
    testing::Values(
        TypeCase{"/subscriptions/1/resourceGroups/rg/providers/Microsoft.Compute/virtualMachines/vm1",
                 AzureResourceType::VirtualMachine},
        TypeCase{"/subscriptions/1/resourceGroups/rg/providers/Microsoft.Web/sites/shop", AzureResourceType::WebApp},
        TypeCase{"/subscriptions/1/resourceGroups/rg/providers/Microsoft.Storage/storageAccounts/acct",
                 AzureResourceType::StorageAccount},
        TypeCase{"/subscriptions/1/resourceGroups/rg/providers/Microsoft.KeyVault/vaults/kv",
                 AzureResourceType::KeyVault},
        TypeCase{"/subscriptions/1/resourceGroups/rg/providers/Microsoft.ServiceBus/namespaces/ns/queues/orders",
                 AzureResourceType::ServiceBusQueue}));

INSTANTIATE_TEST_SUITE_P(
    CaseAndSpace, AzureTypeOfTest,
    testing::Values(
        TypeCase{"/SUBSCRIPTIONS/1/RESOURCEGROUPS/rg/PROVIDERS/MICROSOFT.COMPUTE/VIRTUALMACHINES/vm1",
                 AzureResourceType::VirtualMachine},
        TypeCase{"/subscriptions/1/resourcegroups/rg/providers/microsoft.compute/virtualmachines/vm1",
                 AzureResourceType::VirtualMachine},
        TypeCase{"  /subscriptions/1/resourceGroups/rg/providers/Microsoft.KeyVault/vaults/kv\r\n",
                 AzureResourceType::KeyVault},
        TypeCase{"/subscriptions/1/resourceGroups/rg/providers/microsoft.servicebus/NAMESPACES/ns/Queues/orders",
                 AzureResourceType::ServiceBusQueue}));

INSTANTIATE_TEST_SUITE_P(
    NotWatched, AzureTypeOfTest,
    testing::Values(
        // A child segment changes the type path.
        TypeCase{"/subscriptions/1/resourceGroups/rg/providers/Microsoft.Compute/virtualMachines/vm1/extensions/x",
                 std::nullopt},
        TypeCase{"/subscriptions/1/resourceGroups/rg/providers/Microsoft.ServiceBus/namespaces/ns", std::nullopt},
        TypeCase{"/subscriptions/1/resourceGroups/rg/providers/Microsoft.ServiceBus/namespaces/ns/topics/t",
                 std::nullopt},
        TypeCase{"/subscriptions/1/resourceGroups/rg/providers/Microsoft.Sql/servers/s1", std::nullopt},
        TypeCase{"/subscriptions/1/resourceGroups/rg/providers/Microsoft.Web/sites/shop/slots/staging", std::nullopt},
        TypeCase{"/subscriptions/1/resourceGroups/rg/providers/Microsoft.Web/sites/shop/slots", std::nullopt},
        TypeCase{"/subscriptions/1/resourceGroups/rg/providers/Microsoft.Web/sites/shop/", std::nullopt},
        TypeCase{"/subscriptions/1/resourceGroups/rg/providers/Microsoft.Web/sites", std::nullopt},
        TypeCase{"/subscriptions//resourceGroups/rg/providers/Microsoft.Web/sites/shop", std::nullopt},
        TypeCase{"subscriptions/1/resourceGroups/rg/providers/Microsoft.Web/sites/shop", std::nullopt},
        TypeCase{"", std::nullopt}, TypeCase{"vm1", std::nullopt}));

TEST(AzureProbeShortTest, NamesTheGroupTheResourceAndItsChild) {
    const struct {
        const char* id;
        const char* shortName;
    } cases[] = {
        {"/subscriptions/1/resourceGroups/rg-web/providers/Microsoft.ServiceBus/namespaces/shop-db/queues/orders",
         "rg-web/shop-db/orders"},
        {"  /subscriptions/1/resourceGroups/rg/providers/Microsoft.Compute/virtualMachines/vm1\n", "rg/vm1"},
        // An unwatched type of the same shape still reads short.
        {"/subscriptions/1/resourceGroups/rg/providers/Microsoft.Sql/servers/s1", "rg/s1"},
        // Another shape stays as written, spaces included.
        {" vm1 ", " vm1 "},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(AzureProbe::Short(c.id), c.shortName) << c.id;
}

TEST(AzureProbeEscapedPathTest, TrimsAndEncodesEachPartAndRefusesEmptyAndDotParts) {
    const struct {
        const char* id;
        std::optional<std::string> path;
    } cases[] = {
        {"/subscriptions/1/resourceGroups/rg/providers/Microsoft.Web/sites/shop",
         "/subscriptions/1/resourceGroups/rg/providers/Microsoft.Web/sites/shop"},
        {" /subscriptions/ 1 /resourceGroups/my rg/providers/Microsoft.Web/sites/caf\xc3\xa9\t",
         "/subscriptions/1/resourceGroups/my%20rg/providers/Microsoft.Web/sites/caf%C3%A9"},
        {"/a/b?c=d&e#f", "/a/b%3Fc%3Dd%26e%23f"},
        {"/a/%2e%2e/b", "/a/%252e%252e/b"},
        {"/a/.../b.c/~_-", "/a/.../b.c/~_-"},
        {"/a/../b", std::nullopt},
        {"/a/./b", std::nullopt},
        {"/a/ .. /b", std::nullopt},
        {"/a//b", std::nullopt},
        {"/a/ /b", std::nullopt},
        {"/a/b/", std::nullopt},
        {"/", std::nullopt},
        {"a/b", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(AzureProbe::EscapedPath(c.id), c.path) << c.id;
}

TEST(AzureProbeWordsTest, NamesEachTypeAndTheLastForOtherNumbers) {
    EXPECT_EQ(AzureProbe::Words(AzureResourceType::VirtualMachine), "virtual machine");
    EXPECT_EQ(AzureProbe::Words(AzureResourceType::WebApp), "App Service or Function app");
    EXPECT_EQ(AzureProbe::Words(AzureResourceType::StorageAccount), "Storage account");
    EXPECT_EQ(AzureProbe::Words(AzureResourceType::KeyVault), "Key Vault");
    EXPECT_EQ(AzureProbe::Words(AzureResourceType::ServiceBusQueue), "Service Bus queue");
    EXPECT_EQ(AzureProbe::Words(static_cast<AzureResourceType>(7)), "Service Bus queue");
}

}  // namespace
}  // namespace wrenhold::ondrel
