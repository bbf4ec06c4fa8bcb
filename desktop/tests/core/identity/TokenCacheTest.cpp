#include "core/identity/TokenCache.h"

#include "core/identity/AuthenticationFailed.h"
#include "core/runtime/CancelSource.h"
#include "core/runtime/OperationCanceledException.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace wrenhold::core::identity {
namespace {

// A store that remembers the tokens it is handed and whose saves fail as the given failure.
class RecordingStore final : public ISecretStore {
public:
    enum class SaveEnds { Saved, Cancelled, Unavailable };

    explicit RecordingStore(SaveEnds saveEnds) : saveEnds_(saveEnds) {}

    std::optional<std::string> Get(std::string_view, const CancelToken& token = {}) override {
        Tokens.push_back(token);
        return std::nullopt;
    }

    void Set(std::string_view, std::string_view, const CancelToken& token = {}) override {
        Tokens.push_back(token);
        if (saveEnds_ == SaveEnds::Cancelled) throw OperationCanceledException(token);
        if (saveEnds_ == SaveEnds::Unavailable) throw std::runtime_error("The keyring is locked.");
    }

    bool Remove(std::string_view, const CancelToken& = {}) override { return false; }

    std::vector<CancelToken> Tokens;

private:
    SaveEnds saveEnds_;
};

const TokenCacheKey Key{"login.microsoftonline.com", "home-account", "client"};

TEST(TokenCacheTest, HandsTheCallersTokenToEveryCallOfTheStore) {
    const auto store = std::make_shared<RecordingStore>(RecordingStore::SaveEnds::Saved);
    const TokenCache cache(store, "test");
    const CancelSource cancel;
    EXPECT_EQ(cache.FindRefreshToken(Key, cancel.Token()), std::nullopt);
    cache.SaveRefreshToken(Key, "refresh", cancel.Token());
    ASSERT_EQ(store->Tokens.size(), 3U);
    for (const auto& token : store->Tokens) EXPECT_EQ(token, cancel.Token());
}

TEST(TokenCacheTest, ACancelledSaveStaysACancellationAndAFailedOneSaysTheCacheWasNotKept) {
    const TokenCache cancelled(std::make_shared<RecordingStore>(RecordingStore::SaveEnds::Cancelled), "test");
    EXPECT_THROW(cancelled.SaveRefreshToken(Key, "refresh", {}), OperationCanceledException);

    const TokenCache unavailable(std::make_shared<RecordingStore>(RecordingStore::SaveEnds::Unavailable), "test");
    EXPECT_THROW(unavailable.SaveRefreshToken(Key, "refresh", {}), TokenCachePersistenceException);
}

}  // namespace
}  // namespace wrenhold::core::identity
