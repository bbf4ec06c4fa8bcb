#include "core/http/TlsVerification.h"

#include <gtest/gtest.h>

namespace wrenhold::core::http::detail {
namespace {

TEST(TlsChecksTest, FindsACheckOnlyWhileItIsRegisteredAndNeverReusesAKey) {
    TlsChecks registry;
    TlsCheck first;
    TlsCheck second;
    registry.Add(first);
    registry.Add(second);
    EXPECT_EQ(first.Registry, &registry);
    EXPECT_NE(first.Key, second.Key);
    EXPECT_EQ(registry.Find(first.Key), &first);
    EXPECT_EQ(registry.Find(second.Key), &second);

    const std::uint64_t gone = first.Key;
    registry.Remove(first);
    EXPECT_EQ(registry.Find(gone), nullptr);
    EXPECT_EQ(registry.Find(second.Key), &second);

    // A check registered later, even in the same place, gets a key of its own: the old key of a
    // pooled connection finds nothing.
    registry.Add(first);
    EXPECT_NE(first.Key, gone);
    EXPECT_EQ(registry.Find(gone), nullptr);
    EXPECT_EQ(registry.Find(first.Key), &first);
    EXPECT_EQ(registry.Find(0), nullptr);
}

}  // namespace
}  // namespace wrenhold::core::http::detail
