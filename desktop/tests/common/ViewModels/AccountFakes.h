#pragma once

#include "core/identity/ITokenCredential.h"
#include "core/profile/IProfilePhotoService.h"
#include "core/runtime/Async.h"
#include "core/runtime/CancelToken.h"
#include "core/signin/ISignInService.h"
#include "core/signin/SignInRequiredException.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

// Stand-ins for the sign-in service and the photo reader that the account model drives. Their
// operations run on the runtime; the test scripts them from the Qt thread, so everything they share
// is guarded.
namespace wrenhold::desktop::testing {

// While closed, the operations that pass it wait, honouring their token.
class Door {
public:
    void Close() { closed_ = true; }
    void Open() { closed_ = false; }
    [[nodiscard]] int Waiting() const { return waiting_; }

    boost::asio::awaitable<void> PassAsync(core::CancelToken token) {
        ++waiting_;
        try {
            while (closed_) {
                co_await core::DelayAsync(std::chrono::milliseconds(1), token);
            }
        } catch (...) {
            --waiting_;
            throw;
        }
        --waiting_;
    }

private:
    std::atomic<bool> closed_ = false;
    std::atomic<int> waiting_ = 0;
};

// A credential that only says where it came from.
class NamedCredential final : public core::identity::ITokenCredential {
public:
    explicit NamedCredential(std::string name) : Name(std::move(name)) {}

    boost::asio::awaitable<core::identity::AccessToken> GetTokenAsync(core::identity::TokenRequestContext,
                                                                      core::CancelToken) override {
        throw std::logic_error("The account model asked for a token itself.");
    }

    const std::string Name;
};

[[nodiscard]] inline std::string NameOf(const core::identity::ITokenCredential* credential) {
    const auto* named = dynamic_cast<const NamedCredential*>(credential);
    return named != nullptr ? named->Name : "none";
}

class FakeSignInService final : public core::signin::ISignInService {
public:
    using SignInAccount = core::signin::SignInAccount;

    Door CredentialDoor;
    Door SignInDoor;

    void Remember(std::optional<SignInAccount> account) {
        const std::lock_guard lock(mutex_);
        remembered_ = std::move(account);
    }
    [[nodiscard]] std::optional<SignInAccount> Remembered() const {
        const std::lock_guard lock(mutex_);
        return remembered_;
    }
    // Who the next browser sign-in signs in.
    void SignInAs(SignInAccount account) {
        const std::lock_guard lock(mutex_);
        next_ = std::move(account);
    }
    // The failures the operations end with from now on; none lets them succeed.
    void FailSignIn(std::optional<std::string> message) { Set(signInFailure_, std::move(message)); }
    void FailAccountRead(std::optional<std::string> message) { Set(accountFailure_, std::move(message)); }
    void FailCredentials(std::optional<std::string> message) { Set(credentialFailure_, std::move(message)); }
    void FailSignOut(bool fail) {
        const std::lock_guard lock(mutex_);
        signOutFails_ = fail;
    }

    // What the model asked for, in order: "credential az login", "credential browser <user>",
    // "account", "sign-in" and "sign-out"; a credential or sign-in is listed once it is made.
    [[nodiscard]] std::vector<std::string> Calls() const {
        const std::lock_guard lock(mutex_);
        return calls_;
    }

    boost::asio::awaitable<std::shared_ptr<core::identity::ITokenCredential>> GetCredentialAsync(
        bool useAzureCli, core::CancelToken token) override {
        co_await CredentialDoor.PassAsync(token);
        const std::lock_guard lock(mutex_);
        if (credentialFailure_) throw std::runtime_error(*credentialFailure_);
        if (!useAzureCli && !remembered_) throw core::signin::SignInRequiredException();
        const std::string name = useAzureCli ? "az login" : "browser " + remembered_->UserName;
        calls_.push_back("credential " + name);
        co_return std::make_shared<NamedCredential>(name);
    }

    boost::asio::awaitable<SignInAccount> SignInAsync(core::CancelToken token) override {
        co_await SignInDoor.PassAsync(token);
        const std::lock_guard lock(mutex_);
        if (signInFailure_) throw std::runtime_error(*signInFailure_);
        calls_.emplace_back("sign-in");
        remembered_ = next_;
        co_return next_;
    }

    boost::asio::awaitable<std::optional<SignInAccount>> GetAccountAsync(core::CancelToken token) override {
        token.ThrowIfCancellationRequested();
        const std::lock_guard lock(mutex_);
        calls_.emplace_back("account");
        if (accountFailure_) throw std::runtime_error(*accountFailure_);
        co_return remembered_;
    }

    bool SignOut() override {
        const std::lock_guard lock(mutex_);
        if (signOutFails_) {
            throw std::filesystem::filesystem_error("Could not delete the account record",
                                                    std::make_error_code(std::errc::permission_denied));
        }
        calls_.emplace_back("sign-out");
        return std::exchange(remembered_, std::nullopt).has_value();
    }

private:
    void Set(std::optional<std::string>& failure, std::optional<std::string> message) {
        const std::lock_guard lock(mutex_);
        failure = std::move(message);
    }

    mutable std::mutex mutex_;
    std::optional<SignInAccount> remembered_;
    SignInAccount next_{.UserName = "jane.doe@example.com", .TenantId = "tenant-a"};
    std::optional<std::string> signInFailure_;
    std::optional<std::string> accountFailure_;
    std::optional<std::string> credentialFailure_;
    bool signOutFails_ = false;
    std::vector<std::string> calls_;
};

// Answers request n (from 1) with the bytes "photo n"; a held request waits until it is let go.
class FakePhotoReader final : public core::profile::IProfilePhotoService {
public:
    struct Request {
        std::string Credential;
        std::optional<std::string> TenantId;
    };

    void Hold(std::size_t request) {
        const std::lock_guard lock(mutex_);
        held_.insert(request);
    }
    void LetGo(std::size_t request) {
        const std::lock_guard lock(mutex_);
        held_.erase(request);
    }
    void Fail(bool fail) {
        const std::lock_guard lock(mutex_);
        fails_ = fail;
    }
    [[nodiscard]] std::vector<Request> Requests() const {
        const std::lock_guard lock(mutex_);
        return requests_;
    }
    // The requests that have ended, with a photo or a failure.
    [[nodiscard]] std::size_t Answered() const { return answered_; }

    boost::asio::awaitable<std::optional<std::string>> GetMyPhotoAsync(core::identity::ITokenCredential& credential,
                                                                       std::optional<std::string> tenantId,
                                                                       core::CancelToken token) override {
        std::size_t number = 0;
        {
            const std::lock_guard lock(mutex_);
            requests_.push_back({NameOf(&credential), std::move(tenantId)});
            number = requests_.size();
        }
        while (IsHeld(number)) {
            co_await core::DelayAsync(std::chrono::milliseconds(1), token);
        }
        const bool fails = [&] {
            const std::lock_guard lock(mutex_);
            return fails_;
        }();
        ++answered_;
        if (fails) throw std::runtime_error("Graph could not be reached.");
        co_return "photo " + std::to_string(number);
    }

private:
    bool IsHeld(std::size_t request) const {
        const std::lock_guard lock(mutex_);
        return held_.contains(request);
    }

    mutable std::mutex mutex_;
    std::set<std::size_t> held_;
    bool fails_ = false;
    std::vector<Request> requests_;
    std::atomic<std::size_t> answered_ = 0;
};

}  // namespace wrenhold::desktop::testing
