#include <gtest/gtest.h>

#include "core/runtime/CancelSource.h"
#include "core/runtime/OperationCanceledException.h"
#include "core/runtime/Runtime.h"
#include "engine/probes/TcpTestServer.h"
#include "engine/probes/ssh/GeneratedKeys.h"
#include "engine/probes/ssh/PuttyKeyFiles.h"
#include "engine/probes/ssh/SftpSession.h"
#include "engine/probes/ssh/SshPeer.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include <ostream>
#include <unistd.h>

namespace wrenhold::ondrel::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A fingerprint of the right shape that is not the server's.
const std::string OtherFingerprint = "SHA256:" + std::string(43, 'A');

// One call's arguments, with the peer's own as defaults.
struct SignIn {
    std::string Host = "127.0.0.1";
    std::int32_t Port = 0;
    std::string User{};
    std::optional<std::string> Password{};
    std::optional<std::string> PrivateKey{};
    std::optional<std::string> Passphrase{};
    std::optional<std::string> Pinned{};
    std::optional<std::string> Folder{};
    std::chrono::milliseconds Timeout = 20s;
};

class SftpSignInTest : public ::testing::Test {
protected:
    void SetUp() override {
        peer_ = SshPeer::Find();
        if (!peer_.Unavailable().empty()) GTEST_SKIP() << "skipped: " << peer_.Unavailable();
    }

    // The peer's user with its password, its host key pinned, listing the sign-in folder.
    [[nodiscard]] SignIn WithPassword() const {
        return SignIn{.Port = peer_.Port, .User = peer_.User, .Password = peer_.Password, .Pinned = peer_.Fingerprint};
    }

    [[nodiscard]] SignIn WithKey(std::string key, std::optional<std::string> passphrase) const {
        SignIn call = WithPassword();
        call.Password.reset();
        call.PrivateKey = std::move(key);
        call.Passphrase = std::move(passphrase);
        return call;
    }

    SftpOutcome Run(SignIn call, core::CancelToken cancel = {}) {
        return runtime_.RunSync(SftpSession::SignInAsync(runtime_, call.Host, call.Port, call.User, call.Password,
                                                         call.PrivateKey, call.Passphrase, call.Pinned, call.Folder,
                                                         call.Timeout, std::move(cancel)));
    }

    // A user name no other test signs in as, to find this test's requests in the server's log.
    [[nodiscard]] static std::string OwnUserName(std::string_view what) {
        static std::atomic<int> made{0};
        return "wrenhold-" + std::string(what) + "-" + std::to_string(::getpid()) + "-" + std::to_string(++made);
    }

    SshPeer peer_;
    core::Runtime runtime_;
};

void ExpectNotSignedIn(const SftpOutcome& outcome) {
    EXPECT_FALSE(outcome.SignedIn);
    EXPECT_EQ(outcome.Server, std::nullopt);
    EXPECT_EQ(outcome.Entries, 0);
    EXPECT_GT(outcome.Milliseconds, 0.0);
}

TEST_F(SftpSignInTest, SignsInWithPasswordAndCountsTheSignInFolder) {
    const SftpOutcome outcome = Run(WithPassword());

    EXPECT_TRUE(outcome.SignedIn);
    ASSERT_TRUE(outcome.Server.has_value());
    EXPECT_TRUE(outcome.Server->starts_with("SSH-2.0-OpenSSH_")) << *outcome.Server;
    EXPECT_EQ(outcome.Fingerprint, peer_.Fingerprint);
    EXPECT_EQ(outcome.Entries, 3);  // three, empty, locked
    EXPECT_GT(outcome.Milliseconds, 0.0);
    EXPECT_LT(outcome.Milliseconds, 20'000.0);
    EXPECT_EQ(outcome.Problem, std::nullopt);
    EXPECT_FALSE(outcome.KeyNotPinned);
    EXPECT_FALSE(outcome.KeyChanged);
}

struct FolderCase {
    const char* Name;
    std::optional<std::string> Folder;
    bool SignedIn;
    std::int32_t Entries;
    // After "It signed <user> in, but ", when not signed in.
    const char* Problem;
};

// Test names show the case's name.
void PrintTo(const FolderCase& c, std::ostream* out) { *out << c.Name; }

class SftpSignInFolder : public SftpSignInTest, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(SftpSignInFolder, ListsTheFolderOrSaysWhyNot) {
    SignIn call = WithPassword();
    call.Folder = GetParam().Folder;
    const SftpOutcome outcome = Run(call);

    EXPECT_EQ(outcome.SignedIn, GetParam().SignedIn);
    EXPECT_EQ(outcome.Entries, GetParam().Entries);
    EXPECT_EQ(outcome.Fingerprint, peer_.Fingerprint);
    if (GetParam().SignedIn) {
        EXPECT_EQ(outcome.Problem, std::nullopt);
    } else {
        ExpectNotSignedIn(outcome);
        EXPECT_EQ(outcome.Problem, "It signed " + peer_.User + " in, but " + GetParam().Problem);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Folders, SftpSignInFolder,
    ::testing::Values(FolderCase{"Absent", std::nullopt, true, 3, ""}, FolderCase{"Empty", "", true, 3, ""},
                      FolderCase{"Blank", " \t", true, 3, ""}, FolderCase{"ThreeEntries", "three", true, 3, ""},
                      FolderCase{"OnlyDotAndDotDot", "empty", true, 0, ""},
                      FolderCase{"Missing", "missing", false, 0, "has no folder missing."},
                      FolderCase{"MissingInside", "three/missing", false, 0, "has no folder three/missing."},
                      FolderCase{"NotAllowed", "locked", false, 0, "would not list locked."}),
    [](const ::testing::TestParamInfo<FolderCase>& param) { return std::string(param.param.Name); });

TEST_F(SftpSignInTest, SignsInThroughAHostName) {
    // localhost may name ::1 first, where the server does not listen: the next address is tried.
    SignIn call = WithPassword();
    call.Host = "localhost";
    const SftpOutcome outcome = Run(call);
    EXPECT_TRUE(outcome.SignedIn) << outcome.Problem.value_or("");
}

TEST_F(SftpSignInTest, PinnedKeyMayBeWrittenInAnyCaseOfPrefixWithOnePadding) {
    SignIn call = WithPassword();
    call.Pinned = "  sha256:" + peer_.Fingerprint.substr(7) + "=\n";
    const SftpOutcome outcome = Run(call);
    EXPECT_TRUE(outcome.SignedIn) << outcome.Problem.value_or("");
    EXPECT_EQ(outcome.Fingerprint, peer_.Fingerprint);
}

TEST_F(SftpSignInTest, RefusedPasswordIsWordedWithTheClientsMessage) {
    SignIn call = WithPassword();
    call.Password = "not the password";
    const SftpOutcome outcome = Run(call);

    ExpectNotSignedIn(outcome);
    EXPECT_EQ(outcome.Fingerprint, peer_.Fingerprint);
    ASSERT_TRUE(outcome.Problem.has_value());
    const std::string start = "It refused the sign-in for " + peer_.User + ": ";
    EXPECT_TRUE(outcome.Problem->starts_with(start)) << *outcome.Problem;
    EXPECT_TRUE(outcome.Problem->size() > start.size() + 1 && outcome.Problem->ends_with(".") &&
                !outcome.Problem->ends_with(".."))
        << *outcome.Problem;
    EXPECT_EQ(outcome.Problem->find(*call.Password), std::string::npos);
    EXPECT_FALSE(outcome.KeyNotPinned);
    EXPECT_FALSE(outcome.KeyChanged);
}

// The server's log shows each request to sign in; the check below counts them for a user name of
// the test's own, and first proves that it sees one.
TEST_F(SftpSignInTest, HostKeyThatIsNotPinnedOrChangedSendsNothingToSignIn) {
    const std::string user = OwnUserName("unpinned");
    SignIn call = WithPassword();
    call.User = user;

    call.Pinned.reset();
    const SftpOutcome notPinned = Run(call);
    ExpectNotSignedIn(notPinned);
    EXPECT_EQ(notPinned.Problem, "Its host key is not pinned.");
    EXPECT_EQ(notPinned.Fingerprint, peer_.Fingerprint);
    EXPECT_TRUE(notPinned.KeyNotPinned);
    EXPECT_FALSE(notPinned.KeyChanged);

    call.Pinned = OtherFingerprint;
    const SftpOutcome changed = Run(call);
    ExpectNotSignedIn(changed);
    EXPECT_EQ(changed.Problem, "Its host key is not the one pinned.");
    EXPECT_EQ(changed.Fingerprint, peer_.Fingerprint);
    EXPECT_FALSE(changed.KeyNotPinned);
    EXPECT_TRUE(changed.KeyChanged);

    // A blank pin is no pin.
    call.Pinned = "  ";
    EXPECT_TRUE(Run(call).KeyNotPinned);

    // The same user with the key pinned does ask, and its one request shows in the log.
    call.Pinned = peer_.Fingerprint;
    const SftpOutcome asked = Run(call);
    EXPECT_FALSE(asked.SignedIn);
    EXPECT_EQ(peer_.SignInRequests(user, 1, 5s), 1);
}

struct KeyCase {
    const char* Name;
    const char* Type;
    int Bits;
    const char* Format;  // ssh-keygen's -m; empty for the OpenSSH format
    bool Encrypted;
};

// Test names show the case's name.
void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.Name; }

class SftpSignInGeneratedKey : public SftpSignInTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(SftpSignInGeneratedKey, SignsInWithTheKey) {
    GeneratedKeys keys;
    const std::optional<std::string> passphrase =
        GetParam().Encrypted ? std::optional<std::string>("key passphrase") : std::nullopt;
    const std::string key = keys.Make(GetParam().Type, GetParam().Bits, GetParam().Format, passphrase.value_or(""));
    peer_.Authorize(key, passphrase);

    const SftpOutcome outcome = Run(WithKey(key, passphrase));
    EXPECT_TRUE(outcome.SignedIn) << outcome.Problem.value_or("");
    EXPECT_EQ(outcome.Entries, 3);
}

INSTANTIATE_TEST_SUITE_P(
    KeyFormats, SftpSignInGeneratedKey,
    ::testing::Values(KeyCase{"Ed25519OpenSsh", "ed25519", 0, "", false},
                      KeyCase{"Ed25519OpenSshEncrypted", "ed25519", 0, "", true},
                      KeyCase{"RsaOpenSsh", "rsa", 2048, "", false},
                      KeyCase{"RsaPem", "rsa", 2048, "PEM", false},
                      KeyCase{"RsaPemEncrypted", "rsa", 2048, "PEM", true},
                      KeyCase{"EcdsaPem", "ecdsa", 256, "PEM", false},
                      KeyCase{"EcdsaPkcs8Encrypted", "ecdsa", 384, "PKCS8", true}),
    [](const ::testing::TestParamInfo<KeyCase>& param) { return std::string(param.param.Name); });

class SftpSignInPuttyKey : public SftpSignInTest, public ::testing::WithParamInterface<PuttyKeyFixture> {};

TEST_P(SftpSignInPuttyKey, SignsInWithTheKey) {
    const std::optional<std::string> passphrase =
        GetParam().Encrypted ? std::optional<std::string>(PuttyPassphrase) : std::nullopt;
    peer_.Authorize(GetParam().OpenSsh, std::nullopt);

    const SftpOutcome outcome = Run(WithKey(std::string(GetParam().Ppk), passphrase));
    EXPECT_TRUE(outcome.SignedIn) << outcome.Problem.value_or("");
}

INSTANTIATE_TEST_SUITE_P(PuttyKeys, SftpSignInPuttyKey, ::testing::ValuesIn(PuttyKeyFixtures()),
                         [](const ::testing::TestParamInfo<PuttyKeyFixture>& param) {
                             std::string name(param.param.Name);
                             std::erase(name, '-');
                             return name;
                         });

TEST_F(SftpSignInTest, KeyAloneIsOfferedEvenWithThePassword) {
    GeneratedKeys keys;
    // A key the server does not know: the right password beside it must not be tried.
    SignIn call = WithKey(keys.Make("ed25519", 0, "", ""), std::nullopt);
    call.Password = peer_.Password;
    const SftpOutcome outcome = Run(call);

    ExpectNotSignedIn(outcome);
    ASSERT_TRUE(outcome.Problem.has_value());
    EXPECT_TRUE(outcome.Problem->starts_with("It refused the sign-in for " + peer_.User + ": ")) << *outcome.Problem;
}

TEST_F(SftpSignInTest, EncryptedKeyWithoutPassphraseConnectsNowhere) {
    GeneratedKeys keys;
    const std::string key = keys.Make("ed25519", 0, "", "key passphrase");
    for (const std::optional<std::string>& passphrase : {std::optional<std::string>(), std::optional<std::string>("")}) {
        const SftpOutcome outcome = Run(WithKey(key, passphrase));
        ExpectNotSignedIn(outcome);
        EXPECT_EQ(outcome.Problem, "The private key needs its passphrase, which is not saved.");
        EXPECT_EQ(outcome.Fingerprint, std::nullopt);
    }
}

TEST_F(SftpSignInTest, KeyThatDoesNotReadCannotSignIn) {
    GeneratedKeys keys;
    const std::string key = keys.Make("ed25519", 0, "", "key passphrase");
    for (const auto& [text, passphrase] : {std::pair<std::string, std::string>{key, "wrong passphrase"},
                                           std::pair<std::string, std::string>{"not a key", ""}}) {
        const SftpOutcome outcome = Run(WithKey(text, passphrase));
        ExpectNotSignedIn(outcome);
        ASSERT_TRUE(outcome.Problem.has_value());
        EXPECT_TRUE(outcome.Problem->starts_with("Could not sign in: ")) << *outcome.Problem;
        EXPECT_FALSE(outcome.Problem->ends_with("..")) << *outcome.Problem;
        EXPECT_EQ(outcome.Fingerprint, std::nullopt);
    }
}

// The cases below need no SSH server.
class SftpSignInWithoutServerTest : public ::testing::Test {
protected:
    SftpOutcome Run(std::int32_t port, std::chrono::milliseconds timeout, core::CancelToken cancel = {}) {
        return runtime_.RunSync(SftpSession::SignInAsync(runtime_, "127.0.0.1", port, "probe", "secret", std::nullopt,
                                                         std::nullopt, OtherFingerprint, std::nullopt, timeout,
                                                         std::move(cancel)));
    }

    core::Runtime runtime_;
};

TEST_F(SftpSignInWithoutServerTest, ClosedPortCannotSignIn) {
    const SftpOutcome outcome = Run(testing::ClosedPort(), 5s);
    ExpectNotSignedIn(outcome);
    EXPECT_EQ(outcome.Problem, "Could not sign in: Connection refused.");
    EXPECT_EQ(outcome.Fingerprint, std::nullopt);
    EXPECT_FALSE(outcome.KeyNotPinned);
    EXPECT_FALSE(outcome.KeyChanged);
}

// A server that takes the connection and says nothing, and notes when the client lets go.
class SilentServer {
public:
    SilentServer()
        : server_([this](boost::asio::ip::tcp::socket& socket) -> boost::asio::awaitable<void> {
              try {
                  co_await testing::WaitForCloseAsync(socket);
              } catch (...) {
                  closed_ = true;
                  throw;
              }
          }) {}

    [[nodiscard]] std::int32_t Port() const { return server_.Port(); }

    // Whether the client has closed the connection, waiting for it at most the time given.
    [[nodiscard]] bool ClosedWithin(std::chrono::milliseconds wait) const {
        const auto until = Clock::now() + wait;
        while (!closed_ && Clock::now() < until) std::this_thread::sleep_for(5ms);
        return closed_;
    }

private:
    std::atomic<bool> closed_{false};
    testing::TcpTestServer server_;
};

TEST_F(SftpSignInWithoutServerTest, TimeLimitEndsASilentServersSignIn) {
    const SilentServer server;
    const auto started = Clock::now();
    const SftpOutcome outcome = Run(server.Port(), 300ms);
    const auto took = Clock::now() - started;

    ExpectNotSignedIn(outcome);
    EXPECT_EQ(outcome.Problem, "Could not sign in: The sign-in took longer than its time limit.");
    EXPECT_EQ(outcome.Fingerprint, std::nullopt);
    EXPECT_GE(took, 300ms);
    EXPECT_LT(took, 2s);
    EXPECT_TRUE(server.ClosedWithin(2s));
}

TEST_F(SftpSignInWithoutServerTest, CancellationEndsTheSignInPromptlyAndClosesTheConnection) {
    const SilentServer server;
    core::CancelSource cancel;
    cancel.CancelAfter(200ms);
    const auto started = Clock::now();
    EXPECT_THROW((void)Run(server.Port(), 30s, cancel.Token()), core::OperationCanceledException);
    EXPECT_LT(Clock::now() - started, 1s);
    EXPECT_TRUE(server.ClosedWithin(1s));
}

TEST_F(SftpSignInWithoutServerTest, CancelledBeforeTheStartThrows) {
    core::CancelSource cancel;
    cancel.Cancel();
    EXPECT_THROW((void)Run(testing::ClosedPort(), 5s, cancel.Token()), core::OperationCanceledException);
}

struct ArgumentCase {
    const char* Name;
    std::string Host;
    std::int32_t Port;
    std::string User;
    std::chrono::milliseconds Timeout;
};

// Test names show the case's name.
void PrintTo(const ArgumentCase& c, std::ostream* out) { *out << c.Name; }

class SftpSignInArguments : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(SftpSignInArguments, AreRefusedBeforeAnythingIsSent) {
    core::Runtime runtime;
    const ArgumentCase& c = GetParam();
    EXPECT_THROW((void)runtime.RunSync(SftpSession::SignInAsync(runtime, c.Host, c.Port, c.User, "secret",
                                                                 std::nullopt, std::nullopt, OtherFingerprint,
                                                                 std::nullopt, c.Timeout, {})),
                 std::invalid_argument);
}

INSTANTIATE_TEST_SUITE_P(
    Invalid, SftpSignInArguments,
    ::testing::Values(ArgumentCase{"BlankHost", " ", 22, "probe", 5s}, ArgumentCase{"BlankUser", "127.0.0.1", 22, "", 5s},
                      ArgumentCase{"PortZero", "127.0.0.1", 0, "probe", 5s},
                      ArgumentCase{"PortTooHigh", "127.0.0.1", 65536, "probe", 5s},
                      ArgumentCase{"NoTime", "127.0.0.1", 22, "probe", 0ms},
                      ArgumentCase{"NegativeTime", "127.0.0.1", 22, "probe", -1s}),
    [](const ::testing::TestParamInfo<ArgumentCase>& param) { return std::string(param.param.Name); });

TEST(SftpOutcome, ComparesEveryMemberWithTimesThatAreNotNumbersEqual) {
    const SftpOutcome base{.SignedIn = true, .Server = "SSH-2.0-x", .Fingerprint = OtherFingerprint, .Entries = 2,
                           .Milliseconds = std::nan("")};
    EXPECT_EQ(base, base);
    SftpOutcome other = base;
    other.Milliseconds = 1.0;
    EXPECT_NE(base, other);
    other = base;
    other.KeyChanged = true;
    EXPECT_NE(base, other);
    other = base;
    other.Problem = "x";
    EXPECT_NE(base, other);
}

}  // namespace
}  // namespace wrenhold::ondrel::test
