#include "assistant/AssistantSecrets.h"

#include "assistant/AssistantException.h"
#include "core/secrets/SecureStoreUnavailableException.h"
#include "support/MemorySecretStore.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace wrenhold::assistant {
namespace {

using wrenhold::testing::MemorySecretStore;

class AssistantSecretsTest : public ::testing::Test {
protected:
    std::shared_ptr<MemorySecretStore> store_ = std::make_shared<MemorySecretStore>();
    AssistantSecrets secrets_{store_};
};

TEST_F(AssistantSecretsTest, KeyNamesTheProviderInLowerCase) {
    EXPECT_EQ(AssistantSecrets::Key(AssistantProvider::Anthropic), "assistant-key:anthropic");
    EXPECT_EQ(AssistantSecrets::Key(AssistantProvider::OpenAI), "assistant-key:openai");
    EXPECT_EQ(&secrets_.Store(), store_.get());
}

TEST_F(AssistantSecretsTest, SetSavesTheTrimmedKeyUnderTheProvidersName) {
    secrets_.Set(AssistantProvider::OpenAI, "  sk-test-123 \n");
    EXPECT_EQ(store_->All().at("assistant-key:openai"), "sk-test-123");
    EXPECT_TRUE(secrets_.Has(AssistantProvider::OpenAI));
    EXPECT_EQ(secrets_.Saved(AssistantProvider::OpenAI), "sk-test-123");
    EXPECT_FALSE(secrets_.Has(AssistantProvider::Anthropic));
}

TEST_F(AssistantSecretsTest, ABlankKeyIsRefusedAndTheSavedOneStays) {
    secrets_.Set(AssistantProvider::Anthropic, "sk-ant-1");
    for (const char* blank : {"", "   ", "\t\r\n"}) {
        try {
            secrets_.Set(AssistantProvider::Anthropic, blank);
            ADD_FAILURE() << "accepted a blank key";
        } catch (const AssistantException& e) {
            EXPECT_STREQ(e.what(), "The key is empty.");
        }
    }
    EXPECT_EQ(store_->All().at("assistant-key:anthropic"), "sk-ant-1");
}

TEST_F(AssistantSecretsTest, ASavedKeyThatIsEmptyOrWhiteSpaceCountsAsNoKey) {
    for (const char* saved : {"", "  ", "\n\t"}) {
        store_->Set("assistant-key:anthropic", saved);
        EXPECT_FALSE(secrets_.Has(AssistantProvider::Anthropic)) << '"' << saved << '"';
        EXPECT_EQ(secrets_.Saved(AssistantProvider::Anthropic), std::nullopt);
    }
    store_->Set("assistant-key:anthropic", " sk-ant-2 ");
    EXPECT_EQ(secrets_.Saved(AssistantProvider::Anthropic), "sk-ant-2");
}

TEST_F(AssistantSecretsTest, AnUnreachableStoreReadsAsNoKeyAndASaveFailsWithASentence) {
    store_->Set("assistant-key:openai", "sk-old");
    store_->MakeUnreachable();
    EXPECT_FALSE(secrets_.Has(AssistantProvider::OpenAI));
    try {
        secrets_.Set(AssistantProvider::OpenAI, "sk-secret-value");
        ADD_FAILURE() << "no failure";
    } catch (const AssistantException& e) {
        EXPECT_STREQ(e.what(),
                     "The key could not be kept: the system's secure store cannot be reached. On Linux, install and "
                     "unlock a keyring such as gnome-keyring.");
        EXPECT_THROW(std::rethrow_exception(e.Inner()), core::SecureStoreUnavailableException);
    }
}

TEST(AssistantSecrets, NeedsAStore) { EXPECT_THROW(AssistantSecrets(nullptr), std::invalid_argument); }

}  // namespace
}  // namespace wrenhold::assistant
