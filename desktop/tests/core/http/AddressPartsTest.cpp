#include "core/http/AddressParts.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace wrenhold::core::http {
namespace {

TEST(AddressPartsTest, NamesSchemeHostAndPathButNeverTheUserQueryOrFragment) {
    struct Case {
        const char* address;
        const char* scheme;
        const char* host;
        const char* path;
    };
    const Case cases[] = {
        {"HTTPS://Hooks.Example.TEST/services/T1?token=secret#frag", "https", "hooks.example.test", "/services/T1"},
        {"http://user:password@example.test:8080", "http", "example.test", "/"},
        {"https://[::1]:4443/a%20b", "https", "[::1]", "/a%20b"},
        {"mailto:ops@example.test", "mailto", "", "ops@example.test"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        const std::optional<AddressParts> parts = PartsOf(c.address);
        ASSERT_TRUE(parts);
        EXPECT_EQ(parts->Scheme, c.scheme);
        EXPECT_EQ(parts->Host, c.host);
        EXPECT_EQ(parts->Path, c.path);
    }
    for (const char* notAbsolute : {"/services/T1", "example.test/x", "", "https://exa mple.test/"}) {
        EXPECT_FALSE(PartsOf(notAbsolute)) << notAbsolute;
    }
}

}  // namespace
}  // namespace wrenhold::core::http
