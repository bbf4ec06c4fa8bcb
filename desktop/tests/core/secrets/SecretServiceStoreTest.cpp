// The secret store against a real Secret Service. CTest runs these suites inside the private
// keyring session that desktop/tests/peers/secret-service-session starts (a D-Bus session bus and
// gnome-keyring of their own), on a private bus where the test itself owns the Secret Service's
// name and never answers (desktop/tests/peers/private-session-bus), or with a session bus address
// that leads nowhere or to a socket that never answers; each suite checks that it runs where it
// should before it touches anything.

#include "core/io/FileDescriptor.h"
#include "core/runtime/CancelSource.h"
#include "core/runtime/OperationCanceledException.h"
#include "core/secrets/OsSecretStore.h"
#include "core/secrets/SecretServiceStorage.h"
#include "core/secrets/SecureStoreUnavailableException.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <libsecret/secret.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>

namespace wrenhold::core {
namespace {

using namespace std::chrono_literals;
using wrenhold::testing::TempFolder;

constexpr std::string_view StateVariable = "WRENHOLD_SECRET_SERVICE";

// Fails the test before it touches anything unless the environment says it runs in `expected`:
// the tests clear and lock the keyring, which must never be the user's own.
void RequireEnvironment(std::string_view expected) {
    const char* state = std::getenv(StateVariable.data());
    if (state == nullptr || state != expected) {
        FAIL() << StateVariable << " is not \"" << expected
               << "\". Run these tests through CTest, which starts them inside a private keyring session "
                  "(desktop/tests/peers/secret-service-session) or with an unreachable session bus.";
    }
}

template <typename T>
using GObjectHandle = std::unique_ptr<T, decltype(&g_object_unref)>;
using ErrorHandle = std::unique_ptr<GError, decltype(&g_error_free)>;
using ItemList = std::unique_ptr<GList, void (*)(GList*)>;

void FreeObjectList(GList* list) { g_list_free_full(list, g_object_unref); }

// Fails the test with the service's words when a libsecret call failed.
void ExpectNoError(GError* error, const char* doing) {
    const ErrorHandle owned(error, &g_error_free);
    ASSERT_EQ(owned, nullptr) << doing << ": " << owned->message;
}

std::string ObjectPath(gpointer proxy) {
    return g_dbus_proxy_get_object_path(static_cast<GDBusProxy*>(proxy));
}

// One item of the keyring as libsecret reads it, apart from the store under test.
struct KeptItem {
    std::string Label;
    std::map<std::string, std::string> Attributes;
    std::string Path;
    std::optional<std::string> Secret;
};

// The service's own view of the keyring, for checking what the store left there.
class Keyring {
public:
    Keyring() {
        GError* error = nullptr;
        service_.reset(secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error));
        ExpectNoError(error, "Connecting to the Secret Service");
    }

    // Every item that carries the store's two attributes, in any collection, locked or not.
    std::vector<KeptItem> ItemsOfTheStore() {
        const std::unique_ptr<GHashTable, decltype(&g_hash_table_unref)> attributes(
            g_hash_table_new(g_str_hash, g_str_equal), &g_hash_table_unref);
        g_hash_table_insert(attributes.get(), const_cast<char*>("Product"), const_cast<char*>("Wrenhold"));
        g_hash_table_insert(attributes.get(), const_cast<char*>("Kind"), const_cast<char*>("Saved secrets"));

        GError* error = nullptr;
        const ItemList found(
            secret_service_search_sync(service_.get(), nullptr, attributes.get(),
                static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS), nullptr, &error),
            &FreeObjectList);
        ExpectNoError(error, "Searching the keyring");

        std::vector<KeptItem> items;
        for (GList* node = found.get(); node != nullptr; node = node->next) {
            auto* item = static_cast<SecretItem*>(node->data);
            KeptItem kept;
            const std::unique_ptr<gchar, decltype(&g_free)> label(secret_item_get_label(item), &g_free);
            kept.Label = label.get();
            kept.Path = ObjectPath(item);
            const std::unique_ptr<GHashTable, decltype(&g_hash_table_unref)> itemAttributes(
                secret_item_get_attributes(item), &g_hash_table_unref);
            GHashTableIter iterator;
            gpointer key = nullptr;
            gpointer value = nullptr;
            g_hash_table_iter_init(&iterator, itemAttributes.get());
            while (g_hash_table_iter_next(&iterator, &key, &value)) {
                kept.Attributes.emplace(static_cast<const char*>(key), static_cast<const char*>(value));
            }
            if (SecretValue* secret = secret_item_get_secret(item); secret != nullptr) {
                gsize length = 0;
                const gchar* bytes = secret_value_get(secret, &length);
                kept.Secret = std::string(bytes, length);
                secret_value_unref(secret);
            }
            items.push_back(std::move(kept));
        }
        return items;
    }

    // The object path of the collection that the "default" alias names.
    std::string DefaultCollection() {
        GError* error = nullptr;
        const GObjectHandle<SecretCollection> collection(
            secret_collection_for_alias_sync(service_.get(), "default", SECRET_COLLECTION_NONE, nullptr, &error),
            &g_object_unref);
        ExpectNoError(error, "Finding the default collection");
        return collection ? ObjectPath(collection.get()) : std::string();
    }

    // Locks the default collection, as a screen lock or the user would; unlocking it again
    // would need a prompt, so a test that locks it runs in a session of its own.
    void LockDefaultCollection() {
        GError* error = nullptr;
        const GObjectHandle<SecretCollection> collection(
            secret_collection_for_alias_sync(service_.get(), "default", SECRET_COLLECTION_NONE, nullptr, &error),
            &g_object_unref);
        ExpectNoError(error, "Finding the default collection");
        ASSERT_NE(collection, nullptr);
        GList objects{collection.get(), nullptr, nullptr};
        secret_service_lock_sync(service_.get(), &objects, nullptr, nullptr, &error);
        ExpectNoError(error, "Locking the default collection");
        ASSERT_TRUE(secret_collection_get_locked(collection.get()));
    }

private:
    GObjectHandle<SecretService> service_{nullptr, &g_object_unref};
};

// Files under `folder` whose bytes hold `text`.
std::vector<std::filesystem::path> FilesHolding(const std::filesystem::path& folder, std::string_view text) {
    std::vector<std::filesystem::path> holding;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        if (content.str().find(text) != std::string::npos) {
            holding.push_back(entry.path());
        }
    }
    return holding;
}

class SecretServiceStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RequireEnvironment("private-keyring"));
        keyring_.emplace();
        // Each test starts from a keyring without the store's item.
        SecretServiceStorage().Clear(CancelToken::None());
        ASSERT_TRUE(keyring_->ItemsOfTheStore().empty());
    }

    [[nodiscard]] std::filesystem::path DataFolder() const { return temp_.Path() / "Wrenhold"; }

    // Made once the environment is known to be the private keyring.
    std::optional<Keyring> keyring_;

private:
    TempFolder temp_;
};

TEST_F(SecretServiceStoreTest, SavesReplacesAndForgetsASecret) {
    OsSecretStore store(DataFolder());
    EXPECT_EQ(store.Get("ondrel-password:shop"), std::nullopt);
    EXPECT_TRUE(keyring_->ItemsOfTheStore().empty()) << "Reading created an item.";

    store.Set("ondrel-password:shop", "first");
    EXPECT_EQ(store.Get("ondrel-password:shop"), "first");
    store.Set("ondrel-password:shop", "second");
    store.Set("ondrel-password:SHOP", "upper");
    EXPECT_EQ(store.Get("ondrel-password:shop"), "second");
    EXPECT_EQ(store.Get("ondrel-password:SHOP"), "upper");

    EXPECT_TRUE(store.Remove("ondrel-password:SHOP"));
    EXPECT_FALSE(store.Remove("ondrel-password:SHOP"));
    EXPECT_EQ(store.Get("ondrel-password:shop"), "second");
    EXPECT_TRUE(store.Remove("ondrel-password:shop"));
    EXPECT_EQ(store.Get("ondrel-password:shop"), std::nullopt);
    EXPECT_TRUE(keyring_->ItemsOfTheStore().empty()) << "Removing the last entry left an item behind.";
}

TEST_F(SecretServiceStoreTest, KeepsEveryCharacterOfASecret) {
    OsSecretStore store(DataFolder());
    const std::string secret = "quote \" back \\ nul " + std::string(1, '\0') + " line\n é 😀";
    store.Set("sql-login|db.example.com|sa", secret);
    EXPECT_EQ(store.Get("sql-login|db.example.com|sa"), secret);
}

TEST_F(SecretServiceStoreTest, AnotherStoreObjectSeesEachChangeAtOnce) {
    TempFolder otherFolder;
    OsSecretStore writer(DataFolder());
    OsSecretStore reader(otherFolder.Path());

    writer.Set("assistant-key:openai", "sk-1");
    EXPECT_EQ(reader.Get("assistant-key:openai"), "sk-1");
    reader.Set("monitor-alert:ops", "https://hooks.example.com/1");
    EXPECT_EQ(writer.Get("monitor-alert:ops"), "https://hooks.example.com/1");
    EXPECT_TRUE(reader.Remove("assistant-key:openai"));
    EXPECT_EQ(writer.Get("assistant-key:openai"), std::nullopt);
    EXPECT_EQ(writer.Get("monitor-alert:ops"), "https://hooks.example.com/1");
}

TEST_F(SecretServiceStoreTest, KeepsOneItemWithTheLabelAttributesAndCollectionOfTheStore) {
    OsSecretStore store(DataFolder());
    store.Set("b", "2");
    store.Set("a", "1");

    const auto items = keyring_->ItemsOfTheStore();
    ASSERT_EQ(items.size(), 1U);
    const auto& item = items.front();
    EXPECT_EQ(item.Label, "Wrenhold saved secrets");
    const std::map<std::string, std::string> attributes{
        {"Product", "Wrenhold"}, {"Kind", "Saved secrets"}, {"xdg:schema", "com.wrenhold.secrets"}};
    EXPECT_EQ(item.Attributes, attributes);
    const auto collection = keyring_->DefaultCollection();
    ASSERT_FALSE(collection.empty());
    EXPECT_TRUE(item.Path.starts_with(collection + "/")) << item.Path << " is not in " << collection;
    EXPECT_EQ(item.Secret, R"({"a":"1","b":"2"})");
}

TEST_F(SecretServiceStoreTest, ReadsABlobThatAnotherProgramSaved) {
    SecretServiceStorage().Write(R"({"ondrel-password:shop":"from elsewhere"})", CancelToken::None());
    OsSecretStore store(DataFolder());
    EXPECT_EQ(store.Get("ondrel-password:shop"), "from elsewhere");
}

TEST_F(SecretServiceStoreTest, NeverLeavesASecretReadableOnDisk) {
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    const std::string secret = "unmistakable-secret-4f1c9a";
    OsSecretStore store(DataFolder());
    store.Set("ondrel-password:shop", secret);
    ASSERT_EQ(store.Get("ondrel-password:shop"), secret);

    // The keyring did save something to disk, only never the secret in the clear.
    const auto keyrings = std::filesystem::path(home) / "data" / "keyrings";
    ASSERT_TRUE(std::filesystem::is_directory(keyrings));
    EXPECT_EQ(FilesHolding(home, secret), std::vector<std::filesystem::path>{});
    EXPECT_EQ(FilesHolding(DataFolder(), secret), std::vector<std::filesystem::path>{});
}

// A locked keyring cannot be reached without a prompt, and no prompt can open here: the store
// must say so promptly instead of hanging or writing around the lock.
class LockedSecretServiceTest : public SecretServiceStoreTest {};

TEST_F(LockedSecretServiceTest, ReadsAsNothingAndRefusesToSave) {
    OsSecretStore store(DataFolder());
    store.Set("kept", "1");
    ASSERT_NO_FATAL_FAILURE(keyring_->LockDefaultCollection());

    const auto started = std::chrono::steady_clock::now();
    // The item is there but cannot be read: that is a failure, not an empty keyring, so that no
    // change writes a new blob beside it.
    EXPECT_THROW((void)SecretServiceStorage().Read(CancelToken::None()), std::runtime_error);
    EXPECT_EQ(store.Get("kept"), std::nullopt);
    EXPECT_FALSE(store.Remove("kept"));
    try {
        store.Set("new", "2");
        ADD_FAILURE() << "Set saved into a locked keyring.";
    } catch (const SecureStoreUnavailableException& error) {
        EXPECT_EQ(error.what(), SecureStoreUnavailableException::Message);
        EXPECT_NE(error.Inner(), nullptr);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, 60s);

    const auto items = keyring_->ItemsOfTheStore();
    ASSERT_EQ(items.size(), 1U) << "The locked item was removed or another was made beside it.";
}

class UnreachableSecretServiceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(RequireEnvironment("unreachable")); }

    TempFolder temp_;
};

TEST_F(UnreachableSecretServiceTest, ReadsAsNothingAndSetSaysTheStoreIsUnavailable) {
    OsSecretStore store(temp_.Path());
    EXPECT_EQ(store.Get("a"), std::nullopt);
    EXPECT_FALSE(store.Remove("a"));
    try {
        store.Set("a", "1");
        FAIL() << "Set did not throw.";
    } catch (const SecureStoreUnavailableException& error) {
        EXPECT_STREQ(error.what(),
            "Wrenhold keeps your sign-in in the system's secure store, and it cannot be reached. On Linux, install "
            "and unlock a keyring such as gnome-keyring (libsecret), or use your az login instead: add --cli, or "
            "turn on Wrenhold: Use Azure CLI in VS Code.");
        try {
            std::rethrow_exception(error.Inner());
        } catch (const std::exception& inner) {
            EXPECT_NE(std::string_view(inner.what()).find("The Secret Service could not"), std::string_view::npos)
                << inner.what();
        }
    }
}

// Checks for a Secret Service that never answers, whichever way it stays silent.

constexpr std::string_view NoAnswer =
    "The system keyring did not answer in time. Unlock it, or start it if it is not running (such as "
    "gnome-keyring), then try again.";

std::chrono::steady_clock::duration Since(std::chrono::steady_clock::time_point started) {
    return std::chrono::steady_clock::now() - started;
}

OsSecretStore SilentStore(const std::filesystem::path& folder, std::chrono::milliseconds timeLimit) {
    return OsSecretStore(folder, [] { return std::make_unique<SecretServiceStorage>(); }, LockRetry{}, timeLimit);
}

void ExpectEachOperationToGiveUpWithinItsTimeLimit(const std::filesystem::path& folder) {
    constexpr auto limit = 500ms;
    auto store = SilentStore(folder, limit);

    auto started = std::chrono::steady_clock::now();
    try {
        store.Set("a", "1");
        ADD_FAILURE() << "Set did not throw.";
    } catch (const SecureStoreUnavailableException& error) {
        EXPECT_EQ(error.what(), SecureStoreUnavailableException::Message);
        try {
            std::rethrow_exception(error.Inner());
        } catch (const std::exception& inner) {
            EXPECT_EQ(std::string_view(inner.what()), NoAnswer);
        }
    }
    EXPECT_GE(Since(started), limit);
    EXPECT_LT(Since(started), limit + 3s);

    started = std::chrono::steady_clock::now();
    EXPECT_EQ(store.Get("a"), std::nullopt);
    EXPECT_FALSE(store.Remove("a"));
    EXPECT_LT(Since(started), 2 * limit + 3s);
}

struct SilentCall {
    const char* Name;
    std::function<void(const CancelToken&)> Run;
};

// Each call is cancelled by its token long before D-Bus's own time limit of 25 seconds.
void ExpectCancelledPromptly(const SilentCall& call) {
    SCOPED_TRACE(call.Name);
    CancelSource caller;
    caller.CancelAfter(200ms);
    const auto started = std::chrono::steady_clock::now();
    try {
        call.Run(caller.Token());
        ADD_FAILURE() << "The call was not cancelled.";
    } catch (const OperationCanceledException& canceled) {
        EXPECT_EQ(canceled.Token(), caller.Token());
    }
    EXPECT_LT(Since(started), 3s);
}

void ExpectTheCallersTokenToEndEachOperationAtOnce(const std::filesystem::path& folder) {
    auto store = SilentStore(folder, 60s);
    const SilentCall calls[] = {
        {"Get", [&](const CancelToken& token) { (void)store.Get("a", token); }},
        {"Set", [&](const CancelToken& token) { store.Set("a", "1", token); }},
        {"Remove", [&](const CancelToken& token) { (void)store.Remove("a", token); }},
    };
    for (const auto& call : calls) {
        ExpectCancelledPromptly(call);
    }
}

// A keyring that hangs: the test owns the Secret Service's name on its private bus through a
// connection of its own and drops every call made to it.
class SilentSecretServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RequireEnvironment("private-bus"));
        GError* error = nullptr;
        const std::unique_ptr<gchar, decltype(&g_free)> address(
            g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error), &g_free);
        ASSERT_NO_FATAL_FAILURE(ExpectNoError(error, "Finding the session bus"));
        peer_.reset(g_dbus_connection_new_for_address_sync(
            address.get(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error));
        ASSERT_NO_FATAL_FAILURE(ExpectNoError(error, "Connecting the silent service to the bus"));
        g_dbus_connection_add_filter(peer_.get(), &Swallow, nullptr, nullptr);

        constexpr guint32 DoNotQueue = 4;
        constexpr guint32 PrimaryOwner = 1;
        const std::unique_ptr<GVariant, decltype(&g_variant_unref)> reply(
            g_dbus_connection_call_sync(peer_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                        "org.freedesktop.DBus", "RequestName",
                                        g_variant_new("(su)", "org.freedesktop.secrets", DoNotQueue),
                                        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error),
            &g_variant_unref);
        ASSERT_NO_FATAL_FAILURE(ExpectNoError(error, "Taking the Secret Service's name"));
        guint32 answer = 0;
        g_variant_get(reply.get(), "(u)", &answer);
        ASSERT_EQ(answer, PrimaryOwner) << "Another program owns org.freedesktop.secrets on this bus.";
    }

    // Calls that reached the silent service. Static, because the bus's own thread may still run the
    // filter while a test's fixture is going away.
    static inline std::atomic<int> swallowed_ = 0;

    TempFolder temp_;

private:
    static GDBusMessage* Swallow(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer) {
        if (incoming && g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_CALL) {
            ++swallowed_;
            g_object_unref(message);
            return nullptr;
        }
        return message;
    }

    GObjectHandle<GDBusConnection> peer_{nullptr, &g_object_unref};
};

TEST_F(SilentSecretServiceTest, EachOperationGivesUpWithinItsTimeLimitAndSaysTheKeyringDidNotAnswer) {
    const int before = swallowed_;
    ExpectEachOperationToGiveUpWithinItsTimeLimit(temp_.Path());
    EXPECT_GT(swallowed_, before) << "No call reached the silent service.";
}

TEST_F(SilentSecretServiceTest, TheCallersTokenEndsEachOperationAtOnce) {
    ExpectTheCallersTokenToEndEachOperationAtOnce(temp_.Path());
}

TEST_F(SilentSecretServiceTest, TheStorageHandsItsTokenToEverySecretServiceCall) {
    SecretServiceStorage storage;
    const SilentCall calls[] = {
        {"Read", [&](const CancelToken& token) { (void)storage.Read(token); }},
        {"Write", [&](const CancelToken& token) { storage.Write("{}", token); }},
        {"Clear", [&](const CancelToken& token) { storage.Clear(token); }},
    };
    for (const auto& call : calls) {
        ExpectCancelledPromptly(call);
    }
}

// A session bus that takes connections and never says a word: the test listens on the socket
// that the session bus address names and never accepts, so the kernel completes each connection
// and the client waits for the bus's greeting forever.
class MuteBusTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RequireEnvironment("mute-bus"));
        constexpr std::string_view Prefix = "unix:path=";
        const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        ASSERT_TRUE(address != nullptr && std::string_view(address).starts_with(Prefix));
        path_ = std::string_view(address).substr(Prefix.size());
        std::filesystem::remove(path_);

        sockaddr_un name{};
        name.sun_family = AF_UNIX;
        ASSERT_LT(path_.native().size(), sizeof name.sun_path) << path_;
        path_.native().copy(name.sun_path, path_.native().size());
        listener_ = FileDescriptor(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        ASSERT_GE(listener_.Get(), 0);
        ASSERT_EQ(::bind(listener_.Get(), reinterpret_cast<const sockaddr*>(&name), sizeof name), 0) << path_;
        ASSERT_EQ(::listen(listener_.Get(), 64), 0);
    }

    void TearDown() override {
        if (!path_.empty()) std::filesystem::remove(path_);
    }

    TempFolder temp_;

private:
    std::filesystem::path path_;
    FileDescriptor listener_;
};

TEST_F(MuteBusTest, EachOperationGivesUpWithinItsTimeLimitAndSaysTheKeyringDidNotAnswer) {
    ExpectEachOperationToGiveUpWithinItsTimeLimit(temp_.Path());
}

TEST_F(MuteBusTest, TheCallersTokenEndsEachOperationAtOnce) {
    ExpectTheCallersTokenToEndEachOperationAtOnce(temp_.Path());
}

}  // namespace
}  // namespace wrenhold::core
