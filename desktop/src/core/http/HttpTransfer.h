#pragma once

#include "core/http/HttpRequest.h"
#include "core/http/HttpResponse.h"
#include "core/http/TlsVerification.h"
#include "core/net/TrustStore.h"
#include "core/runtime/CancelToken.h"

// GCC 12 reports false null dereferences in Asio's executors once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/any_completion_handler.hpp>
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#pragma GCC diagnostic pop

#include <curl/curl.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wrenhold::core::http::detail {

class CurlEngine;

// What a client fixes for all its transfers.
struct ClientSettings {
    long MaxConnectionLifetimeSeconds = 300;
    CertificateValidator Validator;
    std::optional<std::filesystem::path> CaFile;
    // Where the roots of https transfers come from; outlives the client.
    net::TrustStore* Trust = nullptr;
};

// One request and its response, shared by the engine thread, which fills it from curl's callbacks,
// and the coroutines that wait for its headers and read its body. The state between them is guarded
// by one lock; every change wakes the one waiting coroutine, if any.
class HttpTransfer : public std::enable_shared_from_this<HttpTransfer> {
    struct Private {};

public:
    // Prepares the easy handle. Throws std::invalid_argument for a method or header that cannot be
    // sent, and HttpException for an address that is not an http or https one.
    [[nodiscard]] static std::shared_ptr<HttpTransfer> Create(
        HttpRequest request, std::shared_ptr<const ClientSettings> settings, std::weak_ptr<CurlEngine> engine);

    HttpTransfer(Private, HttpRequest request, std::shared_ptr<const ClientSettings> settings,
                 std::weak_ptr<CurlEngine> engine);
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;
    ~HttpTransfer();

    // Engine thread.
    [[nodiscard]] CURL* Easy() const noexcept { return easy_.get(); }
    [[nodiscard]] TlsCheck& Tls() noexcept { return tls_; }
    // The transfer has left the multi handle: records how it ended and frees the easy handle.
    void Finish(CURLcode result);
    // The transfer cannot go on because its client was closed.
    void FinishClosed();

    // Coroutine side.
    [[nodiscard]] boost::asio::awaitable<void> WaitForHeadersAsync(CancelToken token);
    // Valid once WaitForHeadersAsync has returned; never changes after that.
    [[nodiscard]] const ResponseHead& Head() const noexcept { return head_; }
    // Up to `max` bytes of the body as they arrive, or none at its end.
    [[nodiscard]] boost::asio::awaitable<std::optional<std::string>> TakeAsync(std::size_t max, CancelToken token);
    // Drops the rest of the transfer; its connection is closed unless it had already ended.
    void Abandon();

private:
    using Completion = boost::asio::any_completion_handler<void(std::exception_ptr)>;
    struct Waiter {
        Completion Resume;
        boost::asio::any_io_executor Executor;
    };

    void Prepare();
    void SetMethodAndBody();
    void SetHeaders();
    template <typename Value>
    void Set(CURLoption option, Value value);

    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self);
    void HeaderLine(std::string_view line);

    // Waits until the state has changed since `seen`; throws OperationCanceledException, ending the
    // transfer, when the token is cancelled first.
    [[nodiscard]] boost::asio::awaitable<void> WaitForChangeAsync(std::uint64_t seen, CancelToken token);
    void CancelWait(const CancelToken& token);
    void ChangedLocked();

    HttpRequest request_;
    std::shared_ptr<const ClientSettings> settings_;
    std::weak_ptr<CurlEngine> engine_;
    std::unique_ptr<CURL, void (*)(CURL*)> easy_;
    std::unique_ptr<curl_slist, void (*)(curl_slist*)> headerList_;
    std::array<char, CURL_ERROR_SIZE> errorBuffer_{};
    std::string urlHost_;
    // The roots an https transfer's connections verify against, taken when it is prepared.
    net::TrustedRoots roots_;
    TlsCheck tls_;

    // Written by the engine thread before headersDone_ is set, read-only afterwards.
    ResponseHead head_;
    std::vector<HttpHeader> fields_;

    std::mutex mutex_;
    std::uint64_t version_ = 0;
    std::optional<Waiter> waiter_;
    bool headersDone_ = false;
    bool finished_ = false;
    bool paused_ = false;
    std::string body_;
    std::exception_ptr failure_;
};

}  // namespace wrenhold::core::http::detail
