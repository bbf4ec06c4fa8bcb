#include "engine/probes/ssh/SftpSession.h"

#include "core/crypto/Wiped.h"
#include "core/io/FileDescriptor.h"
#include "core/runtime/Async.h"
#include "core/runtime/OperationCanceledException.h"
#include "core/runtime/TimeLimit.h"
#include "core/runtime/WithCancel.h"
#include "core/text/Text.h"
#include "engine/probes/net/HostLookup.h"
#include "engine/probes/ssh/SshClient.h"
#include "engine/probes/ssh/SshKeyException.h"
#include "engine/probes/ssh/SshPrivateKey.h"

// GCC 12 reports false null dereferences in Asio's executors once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/system/system_error.hpp>
#pragma GCC diagnostic pop

#include <fmt/format.h>
#include <sys/socket.h>

#include <memory>
#include <mutex>
#include <stdexcept>

namespace wrenhold::ondrel {
namespace {

constexpr std::string_view SignInFolder = "the sign-in folder";
constexpr std::string_view TimeLimitProblem = "The sign-in took longer than its time limit";
constexpr int HighestPort = 65535;

// The caller's secrets for one sign-in, held by the call and by its blocking jobs (which a
// cancelled call may leave running) and wiped when the last of them lets go.
struct SignInSecrets {
    std::optional<std::string> Password;
    std::optional<std::string> PrivateKey;
    std::optional<std::string> Passphrase;

    SignInSecrets() = default;
    SignInSecrets(const SignInSecrets&) = delete;
    SignInSecrets& operator=(const SignInSecrets&) = delete;
    ~SignInSecrets() {
        for (std::optional<std::string>* secret : {&Password, &PrivateKey, &Passphrase}) {
            if (*secret) core::Wipe(**secret);
        }
    }
};

// Copies the caller's text into `to` and wipes it where it was. A move would leave a short text's
// bytes behind in the moved-from string's own buffer, where no wipe reaches them.
void TakeSecret(std::optional<std::string>& from, std::optional<std::string>& to) {
    if (!from) return;
    to = *from;
    core::Wipe(*from);
}

// The host key that the session job saw, shared with the call, which reads it also when the time
// limit left the job running.
class SeenHostKey {
public:
    void Set(std::string fingerprint) {
        const std::lock_guard lock(mutex_);
        fingerprint_ = std::move(fingerprint);
    }
    [[nodiscard]] std::optional<std::string> Get() const {
        const std::lock_guard lock(mutex_);
        return fingerprint_;
    }

private:
    mutable std::mutex mutex_;
    std::optional<std::string> fingerprint_;
};

// What a sign-in that got as far as the listing found.
struct Listing {
    std::string Server;
    std::int32_t Entries = 0;
};

std::string CouldNotSignIn(std::string_view reason) {
    while (reason.ends_with('.')) reason.remove_suffix(1);
    return fmt::format("Could not sign in: {}.", reason);
}

std::string ClientProblem(const SshClientException& error, std::string_view user, std::string_view folderWords) {
    std::string_view message = error.what();
    switch (error.Problem()) {
        case SshClientProblem::Refused:
            while (message.ends_with('.')) message.remove_suffix(1);
            return fmt::format("It refused the sign-in for {}: {}.", user, message);
        case SshClientProblem::NoFolder:
            return fmt::format("It signed {} in, but has no folder {}.", user, folderWords);
        case SshClientProblem::Denied:
            return fmt::format("It signed {} in, but would not list {}.", user, folderWords);
        case SshClientProblem::Failed:
            break;
    }
    return CouldNotSignIn(message);
}

}  // namespace

boost::asio::awaitable<SftpOutcome> SftpSession::SignInAsync(
    core::Runtime& runtime, std::string host, std::int32_t port, std::string user,
    std::optional<std::string> password, std::optional<std::string> privateKey,
    std::optional<std::string> passphrase, std::optional<std::string> pinnedHostKey,
    std::optional<std::string> folder, std::chrono::milliseconds timeout, core::CancelToken cancel) {
    // Taken before anything can fail, so that they are wiped on every path.
    const auto secrets = std::make_shared<SignInSecrets>();
    TakeSecret(password, secrets->Password);
    TakeSecret(privateKey, secrets->PrivateKey);
    TakeSecret(passphrase, secrets->Passphrase);
    if (text::IsBlank(host)) throw std::invalid_argument("The host of the SFTP server is missing.");
    if (text::IsBlank(user)) throw std::invalid_argument("The user to sign in to the SFTP server as is missing.");
    if (port < 1 || port > HighestPort) {
        throw std::invalid_argument(fmt::format("The SFTP port {} is not between 1 and {}.", port, HighestPort));
    }
    if (timeout.count() <= 0) throw std::invalid_argument("The SFTP sign-in's time limit must be longer than zero.");

    const auto started = std::chrono::steady_clock::now();
    const std::optional<std::string> pinned =
        text::IsBlank(pinnedHostKey) ? std::nullopt : std::optional(Fingerprint(*pinnedHostKey));
    const bool listsSignInFolder = text::IsBlank(folder);
    const std::string path = listsSignInFolder ? std::string(".") : *folder;
    const std::string folderWords = listsSignInFolder ? std::string(SignInFolder) : *folder;
    const auto seen = std::make_shared<SeenHostKey>();
    const core::TimeLimit limit(cancel, timeout);

    std::optional<Listing> listing;
    std::string problem;
    bool keyNotPinned = false;
    bool keyChanged = false;
    try {
        std::shared_ptr<const SshPrivateKey> key;
        if (secrets->PrivateKey) {
            auto read = [secrets](const core::CancelToken&) {
                return std::make_shared<const SshPrivateKey>(
                    SshPrivateKey::Read(*secrets->PrivateKey, secrets->Passphrase));
            };
            key = co_await core::RunBlockingAsync(runtime, std::move(read), limit.Token());
        }

        boost::asio::ip::tcp::socket connection(co_await boost::asio::this_coro::executor);
        const auto endpoints = co_await ResolveEndpointsAsync(host, static_cast<std::uint16_t>(port), limit.Token());
        co_await boost::asio::async_connect(connection, endpoints, core::WithCancel(limit.Token()));
        std::string address = connection.remote_endpoint().address().to_string();

        auto session = [socket = core::FileDescriptor(connection.release()), address = std::move(address), secrets, key,
                        seen, pinned, user, path, timeout](const core::CancelToken& jobToken) mutable
            -> std::optional<Listing> {
            // Closed when the job ends, after the client is gone.
            const core::FileDescriptor open = std::move(socket);
            SshClient client(open.Get(), address, user, timeout);
            // The SSH library's calls block; ending the connection under them is the one way to stop
            // them from another thread.
            const core::CancelRegistration stop =
                jobToken.Register([fd = open.Get()] { ::shutdown(fd, SHUT_RDWR); });
            client.Handshake();
            const std::string fingerprint = client.HostKeyFingerprint();
            seen->Set(fingerprint);
            if (!pinned || fingerprint != *pinned) return std::nullopt;
            if (key) {
                client.SignIn(*key);
            } else {
                client.SignIn(secrets->Password ? secrets->Password->c_str() : "");
            }
            Listing found;
            found.Entries = client.CountEntries(path);
            found.Server = client.ServerLine();
            return found;
        };
        listing = co_await core::RunBlockingAsync(runtime, std::move(session), limit.Token());
        if (!listing) {
            keyNotPinned = !pinned;
            keyChanged = pinned.has_value();
            problem = keyChanged ? ChangedProblem : NotPinnedProblem;
        }
    } catch (const SshKeyException& error) {
        problem = error.Problem() == SshKeyProblem::Locked ? std::string(LockedKeyProblem) : CouldNotSignIn(error.what());
    } catch (const SshClientException& error) {
        // The SSH library keeps the same time limit as ours and may give up a moment before we do:
        // a sign-in that failed only once its time was up took longer than its time limit.
        problem = limit.RanOut() || std::chrono::steady_clock::now() - started >= timeout
                      ? CouldNotSignIn(TimeLimitProblem)
                      : ClientProblem(error, user, folderWords);
    } catch (const boost::system::system_error& error) {
        problem = CouldNotSignIn(error.code().message());
    } catch (const core::OperationCanceledException&) {
        if (limit.CallerCancelled()) throw core::OperationCanceledException(cancel);
        if (!limit.RanOut()) throw;
        problem = CouldNotSignIn(TimeLimitProblem);
    }

    const double milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    if (listing) {
        co_return SftpOutcome{
            .SignedIn = true,
            .Server = std::move(listing->Server),
            .Fingerprint = seen->Get(),
            .Entries = listing->Entries,
            .Milliseconds = milliseconds,
        };
    }
    co_return SftpOutcome{
        .Fingerprint = seen->Get(),
        .Milliseconds = milliseconds,
        .Problem = std::move(problem),
        .KeyNotPinned = keyNotPinned,
        .KeyChanged = keyChanged,
    };
}

}  // namespace wrenhold::ondrel
