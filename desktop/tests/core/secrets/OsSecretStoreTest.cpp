#include "core/secrets/OsSecretStore.h"
#include "core/runtime/CancelSource.h"
#include "core/runtime/OperationCanceledException.h"
#include "core/secrets/SecureStoreUnavailableException.h"

#include "core/secrets/FakeSecretStorage.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <ostream>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace wrenhold::core {
namespace {

using namespace std::chrono_literals;
using testing::FakeBlob;
using testing::FakeSecretStorage;
using wrenhold::testing::TempFolder;
using Failure = FakeBlob::Failure;

constexpr std::string_view NoAnswer =
    "The system keyring did not answer in time. Unlock it, or start it if it is not running (such as gnome-keyring), "
    "then try again.";

std::string InnerMessage(const UserException& error) {
    try {
        std::rethrow_exception(error.Inner());
    } catch (const std::exception& inner) {
        return inner.what();
    }
}

// The message inside the SecureStoreUnavailableException that Set throws.
std::string SetFailure(OsSecretStore& store, std::string_view name, const CancelToken& token = {}) {
    try {
        store.Set(name, "secret", token);
    } catch (const SecureStoreUnavailableException& error) {
        EXPECT_EQ(error.what(), SecureStoreUnavailableException::Message);
        return InnerMessage(error);
    }
    ADD_FAILURE() << "Set did not throw.";
    return {};
}

std::chrono::steady_clock::duration Since(std::chrono::steady_clock::time_point started) {
    return std::chrono::steady_clock::now() - started;
}

class OsSecretStoreTest : public ::testing::Test {
protected:
    // Each store made here is a separate object over the same blob and the same data folder, as
    // the program's three stores are.
    std::unique_ptr<OsSecretStore> MakeStore(LockRetry retry = {},
                                             std::chrono::milliseconds timeLimit = OsSecretStore::DefaultTimeLimit) {
        return std::make_unique<OsSecretStore>(
            DataFolder(), [blob = blob_] { return std::make_unique<FakeSecretStorage>(blob); }, retry, timeLimit);
    }

    [[nodiscard]] std::filesystem::path DataFolder() const { return temp_.Path() / "Wrenhold"; }
    [[nodiscard]] std::filesystem::path LockPath() const { return DataFolder() / OsSecretStore::LockFileName; }

    FakeBlob& Blob() { return *blob_; }

private:
    TempFolder temp_;
    std::shared_ptr<FakeBlob> blob_ = std::make_shared<FakeBlob>();
};

TEST_F(OsSecretStoreTest, GetFromAStorageNeverWrittenIsAbsentAndCreatesNothing) {
    auto store = MakeStore();
    EXPECT_EQ(store->Get("monitor-alert:slack"), std::nullopt);
    EXPECT_EQ(Blob().Writes + Blob().Clears, 0);
    EXPECT_FALSE(std::filesystem::exists(DataFolder()));
}

TEST_F(OsSecretStoreTest, SetThenGetGivesTheSecretAndSetAgainReplacesIt) {
    auto store = MakeStore();
    store->Set("ondrel-password:shop", "first");
    EXPECT_EQ(store->Get("ondrel-password:shop"), "first");
    store->Set("ondrel-password:shop", "second");
    EXPECT_EQ(store->Get("ondrel-password:shop"), "second");
    EXPECT_EQ(Blob().Blob, R"({"ondrel-password:shop":"second"})");
}

TEST_F(OsSecretStoreTest, AnotherStoreObjectSeesTheChangeAtOnce) {
    auto writer = MakeStore();
    auto reader = MakeStore();
    writer->Set("assistant-key:openai", "sk-1");
    EXPECT_EQ(reader->Get("assistant-key:openai"), "sk-1");
    EXPECT_TRUE(reader->Remove("assistant-key:openai"));
    EXPECT_EQ(writer->Get("assistant-key:openai"), std::nullopt);
}

TEST_F(OsSecretStoreTest, NamesDifferingOnlyInCaseAreDifferentEntries) {
    auto store = MakeStore();
    store->Set("Key", "upper");
    store->Set("key", "lower");
    EXPECT_EQ(store->Get("Key"), "upper");
    EXPECT_EQ(store->Get("key"), "lower");
    EXPECT_EQ(store->Get("KEY"), std::nullopt);
    EXPECT_EQ(Blob().Blob, R"({"Key":"upper","key":"lower"})");
}

TEST_F(OsSecretStoreTest, SecretsKeepEveryCharacterThroughTheBlob) {
    auto store = MakeStore();
    const std::string secret = "quote \" back \\ nul " + std::string(1, '\0') + " tab \t line\n é 😀 </script>";
    store->Set("sql-login|db.example.com|sa", secret);
    EXPECT_EQ(store->Get("sql-login|db.example.com|sa"), secret);
}

TEST_F(OsSecretStoreTest, SetRefusesTextThatIsNotUtf8AndWritesNothing) {
    auto store = MakeStore();
    store->Set("kept", "value");
    EXPECT_THROW(store->Set("bad", "\xff\xfe"), std::invalid_argument);
    EXPECT_THROW(store->Set("\xc3", "value"), std::invalid_argument);
    EXPECT_EQ(Blob().Writes, 1);
    EXPECT_EQ(store->Get("kept"), "value");
}

TEST_F(OsSecretStoreTest, RemovingANameThatIsNotThereGivesFalseAndWritesNothing) {
    auto store = MakeStore();
    store->Set("kept", "value");
    EXPECT_FALSE(store->Remove("other"));
    EXPECT_EQ(Blob().Writes, 1);
    EXPECT_EQ(Blob().Clears, 0);
}

TEST_F(OsSecretStoreTest, RemovingTheLastEntryClearsTheStorageInsteadOfKeepingAnEmptyBlob) {
    auto store = MakeStore();
    store->Set("a", "1");
    store->Set("b", "2");
    EXPECT_TRUE(store->Remove("a"));
    EXPECT_EQ(Blob().Blob, R"({"b":"2"})");
    EXPECT_TRUE(store->Remove("b"));
    EXPECT_EQ(Blob().Blob, std::nullopt);
    EXPECT_EQ(Blob().Clears, 1);
    EXPECT_FALSE(store->Remove("b"));
}

TEST_F(OsSecretStoreTest, AChangeTakesTheLockFileInTheDataFolder) {
    auto store = MakeStore();
    store->Set("a", "1");
    EXPECT_TRUE(std::filesystem::is_regular_file(LockPath()));
}

struct BlobCase {
    const char* Name;
    std::string Blob;
    std::map<std::string, std::string> Holds;
};

// Test names show the case's name.
void PrintTo(const BlobCase& c, std::ostream* out) { *out << c.Name; }

class ReadableBlobTest : public OsSecretStoreTest, public ::testing::WithParamInterface<BlobCase> {};

TEST_P(ReadableBlobTest, ReadsAsItsEntriesAndTakesANewOne) {
    Blob().Blob = GetParam().Blob;
    auto store = MakeStore();
    for (const auto& [name, secret] : GetParam().Holds) {
        EXPECT_EQ(store->Get(name), secret) << name;
    }
    EXPECT_EQ(store->Get("new"), std::nullopt);
    store->Set("new", "n");
    EXPECT_EQ(store->Get("new"), "n");
    for (const auto& [name, secret] : GetParam().Holds) {
        EXPECT_EQ(store->Get(name), secret) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Blobs, ReadableBlobTest,
    ::testing::Values(
        BlobCase{"ZeroBytes", "", {}},
        BlobCase{"JsonNull", "null", {}},
        BlobCase{"EmptyObject", "{}", {}},
        BlobCase{"TwoEntries", R"({"a":"1","b":"2"})", {{"a", "1"}, {"b", "2"}}},
        BlobCase{"Indented", "{\n  \"a\": \"1\"\n}\n", {{"a", "1"}}},
        BlobCase{"EscapedText", R"({"a":"\u00e9\n\"x\""})", {{"a", "\xc3\xa9\n\"x\""}}}),
    [](const auto& testCase) { return std::string(testCase.param.Name); });

class CorruptBlobTest : public OsSecretStoreTest, public ::testing::WithParamInterface<BlobCase> {};

// A blob that cannot be read counts as holding nothing, and is never overwritten: the user may
// still recover it with another tool.
TEST_P(CorruptBlobTest, ReadsAsNothingAndIsNeverOverwritten) {
    const auto corrupt = GetParam().Blob;
    Blob().Blob = corrupt;
    auto store = MakeStore();

    EXPECT_EQ(store->Get("a"), std::nullopt);
    EXPECT_FALSE(store->Remove("a"));
    try {
        store->Set("a", "new");
        FAIL() << "Set overwrote a blob it could not read.";
    } catch (const SecureStoreUnavailableException& error) {
        EXPECT_EQ(error.what(), SecureStoreUnavailableException::Message);
        EXPECT_NE(error.Inner(), nullptr);
    }
    EXPECT_EQ(Blob().Blob, corrupt);
    EXPECT_EQ(Blob().Writes + Blob().Clears, 0);
}

INSTANTIATE_TEST_SUITE_P(Blobs, CorruptBlobTest,
    ::testing::Values(
        BlobCase{"NotJson", "\x01\x02 encrypted garbage", {}},
        BlobCase{"Truncated", R"({"a":"1")", {}},
        BlobCase{"TrailingComma", R"({"a":"1",})", {}},
        BlobCase{"Comment", "// note\n{\"a\":\"1\"}", {}},
        BlobCase{"Array", R"(["a","1"])", {}},
        BlobCase{"String", R"("a")", {}},
        BlobCase{"NumberValue", R"({"a":1})", {}},
        BlobCase{"NullValue", R"({"a":null})", {}},
        BlobCase{"NestedValue", R"({"a":{"b":"c"}})", {}},
        BlobCase{"InvalidUtf8", "{\"a\":\"\xff\"}", {}}),
    [](const auto& testCase) { return std::string(testCase.param.Name); });

TEST_F(OsSecretStoreTest, AStorageThatCannotBeMadeReadsAsNothingAndSetSaysTheStoreIsUnavailable) {
    int attempts = 0;
    OsSecretStore store(DataFolder(), [&attempts]() -> std::unique_ptr<ISecretStorage> {
        ++attempts;
        throw std::runtime_error("Cannot autolaunch D-Bus without X11 $DISPLAY");
    });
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
        EXPECT_EQ(InnerMessage(error), "Cannot autolaunch D-Bus without X11 $DISPLAY");
    }
    EXPECT_EQ(attempts, 3);
}

struct FailureCase {
    const char* Name;
    Failure FakeBlob::*Step;
    std::optional<std::string> GetGives;  // for "a", saved as "1" before the failure
    bool RemoveOfTheLastEntryGives;
    const char* InnerMessage;
};

// Test names show the case's name.
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.Name; }

class StorageFailureTest : public OsSecretStoreTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(StorageFailureTest, GetGivesWhatItCanRemoveGivesFalseOnFailureAndSetThrows) {
    const auto& param = GetParam();
    auto store = MakeStore();
    store->Set("a", "1");
    Blob().*param.Step = Failure::Error;

    EXPECT_EQ(store->Get("a"), param.GetGives);
    try {
        store->Set("b", "2");
        FAIL() << "Set did not throw.";
    } catch (const SecureStoreUnavailableException& error) {
        EXPECT_EQ(error.what(), SecureStoreUnavailableException::Message);
        EXPECT_EQ(InnerMessage(error), param.InnerMessage);
    }
    EXPECT_EQ(store->Remove("a"), param.RemoveOfTheLastEntryGives);

    Blob().*param.Step = Failure::None;
    EXPECT_EQ(store->Get("b"), std::nullopt);
    EXPECT_EQ(store->Get("a"), param.RemoveOfTheLastEntryGives ? std::nullopt : std::optional<std::string>("1"));
}

// Removing the last entry clears the storage instead of writing, so a failing write does not stop it.
INSTANTIATE_TEST_SUITE_P(Steps, StorageFailureTest,
    ::testing::Values(
        FailureCase{"Read", &FakeBlob::ReadFails, std::nullopt, false, "The keyring refused to read."},
        FailureCase{"Write", &FakeBlob::WriteFails, "1", true, "The keyring refused to write."}),
    [](const auto& testCase) { return std::string(testCase.param.Name); });

TEST_F(OsSecretStoreTest, AFailedClearGivesFalseAndKeepsTheLastEntry) {
    auto store = MakeStore();
    store->Set("a", "1");
    Blob().ClearFails = Failure::Error;
    EXPECT_FALSE(store->Remove("a"));
    EXPECT_EQ(store->Get("a"), "1");
}

TEST_F(OsSecretStoreTest, AFailedWriteOfARemovalGivesFalseAndKeepsTheEntry) {
    auto store = MakeStore();
    store->Set("a", "1");
    store->Set("b", "2");
    Blob().WriteFails = Failure::Error;
    EXPECT_FALSE(store->Remove("a"));
    EXPECT_EQ(store->Get("a"), "1");
}

TEST_F(OsSecretStoreTest, RunningOutOfMemoryIsNeverCaught) {
    auto store = MakeStore();
    store->Set("a", "1");
    Blob().ReadFails = Failure::OutOfMemory;
    EXPECT_THROW((void)store->Get("a"), std::bad_alloc);
    EXPECT_THROW(store->Set("a", "2"), std::bad_alloc);
    EXPECT_THROW((void)store->Remove("a"), std::bad_alloc);
    Blob().ReadFails = Failure::None;
    Blob().WriteFails = Failure::OutOfMemory;
    EXPECT_THROW(store->Set("a", "2"), std::bad_alloc);
}

// A mistake of the program is no failure of the storage: it must not pass for "nothing saved".
TEST_F(OsSecretStoreTest, AMistakeOfTheProgramPassesThroughEveryOperation) {
    auto store = MakeStore();
    store->Set("a", "1");
    Blob().ReadFails = Failure::Mistake;
    EXPECT_THROW((void)store->Get("a"), std::logic_error);
    EXPECT_THROW(store->Set("a", "2"), std::logic_error);
    EXPECT_THROW((void)store->Remove("a"), std::logic_error);
    Blob().ReadFails = Failure::None;
    Blob().WriteFails = Failure::Mistake;
    EXPECT_THROW(store->Set("a", "2"), std::logic_error);
    Blob().WriteFails = Failure::None;
    EXPECT_EQ(store->Get("a"), "1");

    OsSecretStore madeNothing(DataFolder(), [] { return std::unique_ptr<ISecretStorage>(); });
    EXPECT_THROW((void)madeNothing.Get("a"), std::logic_error);
    EXPECT_THROW(madeNothing.Set("a", "2"), std::logic_error);
    EXPECT_THROW((void)madeNothing.Remove("a"), std::logic_error);
}

TEST_F(OsSecretStoreTest, TheLockIsReleasedAfterAFailure) {
    auto store = MakeStore(LockRetry{1ms, 1});
    store->Set("a", "1");
    Blob().ReadFails = Failure::Error;
    EXPECT_THROW(store->Set("a", "2"), SecureStoreUnavailableException);
    Blob().ReadFails = Failure::None;
    store->Set("a", "3");
    EXPECT_EQ(store->Get("a"), "3");
}

TEST_F(OsSecretStoreTest, EachObjectMakesItsStorageOnceEvenWhenManyThreadsStartTogether) {
    std::atomic<int> made = 0;
    auto blob = std::make_shared<FakeBlob>();
    auto factory = [&made, blob] {
        ++made;
        return std::make_unique<FakeSecretStorage>(blob);
    };
    OsSecretStore first(DataFolder(), factory);
    OsSecretStore second(DataFolder(), factory);
    EXPECT_EQ(made, 0);
    {
        std::vector<std::jthread> threads;
        for (int i = 0; i < 16; ++i) {
            threads.emplace_back([&first, &second, i] {
                (void)(i % 2 == 0 ? first : second).Get("a");
            });
        }
    }
    EXPECT_EQ(made, 2);
}

TEST(LockRetryTest, WaitsAMinuteByDefault) {
    const LockRetry retry;
    EXPECT_EQ(retry.Delay, 100ms);
    EXPECT_EQ(retry.Attempts, 600);
}

TEST(ProcessLockTest, PathsToTheSameLockFileShareOneMutexAndOthersDoNot) {
    TempFolder temp;
    const auto lock = ProcessLockFor(temp.Path() / "secrets.lock");
    EXPECT_EQ(ProcessLockFor(temp.Path() / "sub" / ".." / "secrets.lock"), lock);
    EXPECT_EQ(ProcessLockFor(temp.Path() / "." / "secrets.lock"), lock);
    EXPECT_NE(ProcessLockFor(temp.Path() / "other.lock"), lock);
}

// Holds the lock file as another process would: flock locks belong to the open file, so a second
// open of the same file in this process conflicts just as another process's would.
class ForeignLock {
public:
    explicit ForeignLock(const std::filesystem::path& path) {
        std::filesystem::create_directories(path.parent_path());
        descriptor_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (descriptor_ < 0 || ::flock(descriptor_, LOCK_EX) != 0) {
            throw std::runtime_error("Could not hold the lock file.");
        }
    }
    ~ForeignLock() { Release(); }
    ForeignLock(const ForeignLock&) = delete;
    ForeignLock& operator=(const ForeignLock&) = delete;

    void Release() {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
            descriptor_ = -1;
        }
    }

private:
    int descriptor_ = -1;
};

TEST_F(OsSecretStoreTest, AChangeGivesUpAfterTheLastAttemptWithoutTouchingTheStorage) {
    auto store = MakeStore(LockRetry{20ms, 5});
    const ForeignLock foreign(LockPath());

    const auto started = std::chrono::steady_clock::now();
    try {
        store->Set("a", "1");
        FAIL() << "Set did not throw.";
    } catch (const SecureStoreUnavailableException& error) {
        EXPECT_THAT(InnerMessage(error), ::testing::HasSubstr("was still locked after 5 attempts 20 ms apart."));
    }
    // Four waits lie between five attempts.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 80ms);
    EXPECT_FALSE(store->Remove("a"));
    EXPECT_EQ(Blob().Reads, 0);
    EXPECT_EQ(Blob().Writes, 0);
}

TEST_F(OsSecretStoreTest, ReadingNeverWaitsForTheLockFile) {
    auto store = MakeStore(LockRetry{1s, 600});
    Blob().Blob = R"({"a":"1"})";
    const ForeignLock foreign(LockPath());
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(store->Get("a"), "1");
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
}

TEST_F(OsSecretStoreTest, AChangeWaitsForAnotherProcessToLetGo) {
    auto store = MakeStore(LockRetry{10ms, 600});
    ForeignLock foreign(LockPath());
    std::jthread releaser([&foreign] {
        std::this_thread::sleep_for(150ms);
        foreign.Release();
    });
    const auto started = std::chrono::steady_clock::now();
    store->Set("a", "1");
    EXPECT_GE(std::chrono::steady_clock::now() - started, 140ms);
    EXPECT_EQ(store->Get("a"), "1");
}

// A keyring that does not answer: every operation gives up once its time limit has run out, and
// what it then reports follows the rules for any other failure of the storage.
TEST_F(OsSecretStoreTest, EachOperationGivesUpOnASilentKeyringWhenItsTimeLimitRunsOut) {
    constexpr auto limit = 200ms;
    auto store = MakeStore({}, limit);
    store->Set("a", "1");
    Blob().Silent = true;

    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(store->Get("a"), std::nullopt);
    EXPECT_GE(Since(started), limit);
    EXPECT_LT(Since(started), 2s);

    started = std::chrono::steady_clock::now();
    EXPECT_EQ(SetFailure(*store, "b"), NoAnswer);
    EXPECT_LT(Since(started), 2s);

    started = std::chrono::steady_clock::now();
    EXPECT_FALSE(store->Remove("a"));
    EXPECT_LT(Since(started), 2s);

    Blob().Silent = false;
    EXPECT_EQ(store->Get("a"), "1");
    EXPECT_EQ(Blob().Blob, R"({"a":"1"})");
}

struct Operation {
    const char* Name;
    void (*Run)(OsSecretStore& store, const CancelToken& token);
};

const Operation GetA{"Get", [](OsSecretStore& store, const CancelToken& token) { (void)store.Get("a", token); }};
const Operation SetA{"Set", [](OsSecretStore& store, const CancelToken& token) { store.Set("a", "2", token); }};
const Operation RemoveA{"Remove",
                        [](OsSecretStore& store, const CancelToken& token) { (void)store.Remove("a", token); }};
const Operation Operations[] = {GetA, SetA, RemoveA};

// Expects the operation to end with the caller's cancellation within a short while.
void ExpectCanceled(const Operation& operation, OsSecretStore& store, const CancelToken& token) {
    SCOPED_TRACE(operation.Name);
    const auto started = std::chrono::steady_clock::now();
    try {
        operation.Run(store, token);
        ADD_FAILURE() << "The operation was not cancelled.";
    } catch (const OperationCanceledException& canceled) {
        EXPECT_EQ(canceled.Token(), token);
    }
    EXPECT_LT(Since(started), 2s);
}

TEST_F(OsSecretStoreTest, TheCallersCancellationEndsAWaitForTheKeyringAtOnceAndPassesThrough) {
    auto store = MakeStore({}, 60s);
    store->Set("a", "1");
    Blob().Silent = true;
    for (const auto& operation : Operations) {
        CancelSource caller;
        caller.CancelAfter(100ms);
        ExpectCanceled(operation, *store, caller.Token());
    }
    Blob().Silent = false;
    EXPECT_EQ(store->Get("a"), "1");
}

TEST_F(OsSecretStoreTest, AnOperationWhoseTokenIsAlreadyCancelledDoesNotTouchTheStorage) {
    auto store = MakeStore();
    store->Set("a", "1");
    const int reads = Blob().Reads;
    CancelSource caller;
    caller.Cancel();
    for (const auto& operation : Operations) {
        ExpectCanceled(operation, *store, caller.Token());
    }
    EXPECT_EQ(Blob().Reads, reads);
    EXPECT_EQ(store->Get("a"), "1");
}

// Runs Set on its own thread against a keyring that does not answer, so that it holds the lock of
// the process until its time limit runs out or its token is cancelled.
class HangingChange {
public:
    HangingChange(FakeBlob& blob, std::unique_ptr<OsSecretStore> store) : store_(std::move(store)) {
        blob.Silent = true;
        thread_ = std::jthread([this] {
            try {
                store_->Set("hanging", "1", cancel_.Token());
            } catch (const OperationCanceledException&) {
                ended_ = "canceled";
            } catch (const SecureStoreUnavailableException&) {
                ended_ = "unavailable";
            }
        });
        while (blob.Waiting == 0) {
            std::this_thread::sleep_for(1ms);
        }
    }

    ~HangingChange() { cancel_.Cancel(); }
    HangingChange(const HangingChange&) = delete;
    HangingChange& operator=(const HangingChange&) = delete;

    // Cancels the change unless it has ended already, and tells how it ended.
    std::string End() {
        cancel_.Cancel();
        thread_.join();
        return ended_;
    }

private:
    std::unique_ptr<OsSecretStore> store_;
    CancelSource cancel_;
    std::string ended_;
    std::jthread thread_;
};

TEST_F(OsSecretStoreTest, AWaitForTheLockEndsWithinTheWaitersTimeLimitWhileAnotherOperationHangs) {
    HangingChange hanging(Blob(), MakeStore({}, 60s));
    auto waiter = MakeStore({}, 200ms);

    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(waiter->Get("a"), std::nullopt);
    EXPECT_EQ(SetFailure(*waiter, "b"), NoAnswer);
    EXPECT_FALSE(waiter->Remove("a"));
    EXPECT_LT(Since(started), 3s);
    for (const auto& operation : Operations) {
        CancelSource caller;
        caller.CancelAfter(50ms);
        ExpectCanceled(operation, *MakeStore({}, 60s), caller.Token());
    }
    // None of them got past the lock to the storage.
    EXPECT_EQ(Blob().Reads, 0);
    EXPECT_EQ(hanging.End(), "canceled");
}

TEST_F(OsSecretStoreTest, AnOperationLetsGoOfTheLockWhenItsTimeLimitRunsOut) {
    HangingChange hanging(Blob(), MakeStore({}, 300ms));
    Blob().Silent = false;
    auto next = MakeStore();
    const auto started = std::chrono::steady_clock::now();
    next->Set("b", "2");
    EXPECT_LT(Since(started), 2s);
    EXPECT_EQ(hanging.End(), "unavailable");
    EXPECT_EQ(next->Get("b"), "2");
    EXPECT_EQ(next->Get("hanging"), std::nullopt);
}

TEST_F(OsSecretStoreTest, AWaitForTheLockFileEndsAtTheTimeLimitOrAtTheCallersCancellation) {
    auto store = MakeStore(LockRetry{10ms, 600}, 200ms);
    const ForeignLock foreign(LockPath());

    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(SetFailure(*store, "a"), NoAnswer);
    EXPECT_FALSE(store->Remove("a"));
    // Rather than the six seconds that the attempts alone would take.
    EXPECT_LT(Since(started), 2s);

    // A read takes no lock file; only the changes wait for it.
    auto patient = MakeStore(LockRetry{10ms, 600}, 60s);
    for (const Operation* change : {&SetA, &RemoveA}) {
        CancelSource caller;
        caller.CancelAfter(100ms);
        ExpectCanceled(*change, *patient, caller.Token());
    }
    EXPECT_EQ(Blob().Reads, 0);
}

TEST_F(OsSecretStoreTest, ConcurrentChangesFromManyThreadsAndObjectsLoseNoUpdate) {
    constexpr int Threads = 8;
    constexpr int Names = 25;
    std::vector<std::unique_ptr<OsSecretStore>> stores;
    for (int i = 0; i < 3; ++i) {
        stores.push_back(MakeStore());
    }
    {
        std::vector<std::jthread> threads;
        for (int t = 0; t < Threads; ++t) {
            threads.emplace_back([&stores, t] {
                auto& store = *stores[static_cast<std::size_t>(t) % stores.size()];
                for (int n = 0; n < Names; ++n) {
                    store.Set("t" + std::to_string(t) + "-" + std::to_string(n), std::to_string(n));
                }
                for (int n = 0; n < Names; n += 2) {
                    if (!store.Remove("t" + std::to_string(t) + "-" + std::to_string(n))) {
                        ADD_FAILURE() << "A name this thread saved was gone.";
                    }
                }
            });
        }
    }
    auto reader = MakeStore();
    for (int t = 0; t < Threads; ++t) {
        for (int n = 0; n < Names; ++n) {
            const auto name = "t" + std::to_string(t) + "-" + std::to_string(n);
            EXPECT_EQ(reader->Get(name), n % 2 == 0 ? std::nullopt : std::optional(std::to_string(n))) << name;
        }
    }
}

// A storage in a plain file, so that separate processes share it the way they share the keyring.
// The file is replaced whole by a rename, as the keyring replaces its item.
class PlainFileStorage final : public ISecretStorage {
public:
    explicit PlainFileStorage(std::filesystem::path path) : path_(std::move(path)) {}

    std::optional<std::string> Read(const CancelToken&) override {
        std::ifstream in(path_, std::ios::binary);
        if (!in) {
            return std::nullopt;
        }
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    void Write(std::string_view blob, const CancelToken&) override {
        const auto temporary = path_.string() + "." + std::to_string(::getpid());
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out.write(blob.data(), static_cast<std::streamsize>(blob.size()));
            if (!out.flush()) {
                throw std::runtime_error("Could not write the blob.");
            }
        }
        std::filesystem::rename(temporary, path_);
    }

    void Clear(const CancelToken&) override { std::filesystem::remove(path_); }

private:
    std::filesystem::path path_;
};

TEST_F(OsSecretStoreTest, ConcurrentChangesFromSeveralProcessesLoseNoUpdate) {
    constexpr int Processes = 4;
    constexpr int Names = 30;
    const auto blobPath = DataFolder() / "blob.json";
    std::filesystem::create_directories(DataFolder());

    std::vector<pid_t> children;
    for (int p = 0; p < Processes; ++p) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int status = 0;
            try {
                OsSecretStore store(DataFolder(), [&blobPath] { return std::make_unique<PlainFileStorage>(blobPath); });
                for (int n = 0; n < Names; ++n) {
                    store.Set("p" + std::to_string(p) + "-" + std::to_string(n), "x");
                }
            } catch (...) {
                status = 1;
            }
            ::_exit(status);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    OsSecretStore reader(DataFolder(), [&blobPath] { return std::make_unique<PlainFileStorage>(blobPath); });
    for (int p = 0; p < Processes; ++p) {
        for (int n = 0; n < Names; ++n) {
            const auto name = "p" + std::to_string(p) + "-" + std::to_string(n);
            EXPECT_EQ(reader.Get(name), "x") << name;
        }
    }
}

}  // namespace
}  // namespace wrenhold::core
