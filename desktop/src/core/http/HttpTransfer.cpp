#include "core/http/HttpTransfer.h"

#include "core/http/CurlEngine.h"
#include "core/http/CurlErrors.h"
#include "core/http/CurlRoots.h"
#include "core/http/CurlSockets.h"
#include "core/runtime/OperationCanceledException.h"
#include "core/text/Text.h"

// GCC 12 reports false null dereferences in Asio's executors once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/async_result.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#pragma GCC diagnostic pop

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace wrenhold::core::http::detail {

namespace {

// Body bytes held for a reader that has not caught up; beyond this the transfer pauses, so a large
// body that nobody reads is never downloaded.
constexpr std::size_t HighWater = 256 * 1024;

// RFC 9110 token characters: what a method or a header name may consist of.
bool IsToken(std::string_view text) {
    constexpr std::string_view extra = "!#$%&'*+-.^_`|~";
    return !text.empty() && std::all_of(text.begin(), text.end(), [&](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
               extra.find(c) != std::string_view::npos;
    });
}

// Why a header value cannot be sent, or nothing when it can. RFC 9110 allows visible characters,
// bytes above 0x7F, spaces and horizontal tabs in a value: a line break would end the line early or
// smuggle in another header, and servers and proxies disagree about what the other control
// characters and DEL mean, so they are refused too.
std::optional<std::string> ValueProblem(std::string_view value) {
    const auto control = std::find_if(value.begin(), value.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && c != '\t') || byte == 0x7F;
    });
    if (control == value.end()) {
        return std::nullopt;
    }
    if (*control == '\r' || *control == '\n') {
        return std::string("a line break");
    }
    return fmt::format("the control character U+{:04X}", static_cast<unsigned char>(*control));
}

using UrlHandle = std::unique_ptr<CURLU, void (*)(CURLU*)>;

std::string UrlPart(const UrlHandle& url, CURLUPart part, unsigned int flags) {
    char* value = nullptr;
    if (curl_url_get(url.get(), part, &value, flags) != CURLUE_OK || value == nullptr) {
        return {};
    }
    std::string result(value);
    curl_free(value);
    return result;
}

std::string_view WithoutLineEnd(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.remove_suffix(1);
    }
    return line;
}

}  // namespace

std::shared_ptr<HttpTransfer> HttpTransfer::Create(
    HttpRequest request, std::shared_ptr<const ClientSettings> settings, std::weak_ptr<CurlEngine> engine) {
    auto transfer = std::make_shared<HttpTransfer>(Private{}, std::move(request), std::move(settings), std::move(engine));
    transfer->Prepare();
    return transfer;
}

HttpTransfer::HttpTransfer(Private, HttpRequest request, std::shared_ptr<const ClientSettings> settings,
                           std::weak_ptr<CurlEngine> engine)
    : request_(std::move(request)),
      settings_(std::move(settings)),
      engine_(std::move(engine)),
      easy_(curl_easy_init(), curl_easy_cleanup),
      headerList_(nullptr, curl_slist_free_all) {
    if (!easy_) {
        throw std::bad_alloc();
    }
}

HttpTransfer::~HttpTransfer() = default;

template <typename Value>
void HttpTransfer::Set(CURLoption option, Value value) {
    const CURLcode code = curl_easy_setopt(easy_.get(), option, value);
    if (code != CURLE_OK) {
        throw std::runtime_error(fmt::format("libcurl refused option {}: {}", static_cast<int>(option), curl_easy_strerror(code)));
    }
}

void HttpTransfer::Prepare() {
    UrlHandle url(curl_url(), curl_url_cleanup);
    if (!url) {
        throw std::bad_alloc();
    }
    if (request_.Url.find('\0') != std::string::npos ||
        curl_url_set(url.get(), CURLUPART_URL, request_.Url.c_str(), 0) != CURLUE_OK) {
        throw AddressFailure(AddressProblem::Malformed);
    }
    const std::string scheme = text::ToLower(UrlPart(url, CURLUPART_SCHEME, 0));
    if (scheme != "http" && scheme != "https") {
        throw AddressFailure(AddressProblem::UnsupportedScheme);
    }
    urlHost_ = UrlPart(url, CURLUPART_HOST, 0);
    const std::optional<int> port = text::ParseDigits(UrlPart(url, CURLUPART_PORT, CURLU_DEFAULT_PORT));
    tls_.Port = static_cast<std::uint16_t>(port.value_or(0));
    tls_.Host = urlHost_.size() > 1 && urlHost_.front() == '[' && urlHost_.back() == ']'
                    ? urlHost_.substr(1, urlHost_.size() - 2)
                    : urlHost_;
    tls_.Validator = &settings_->Validator;
    if (scheme == "https") {
        try {
            roots_ = settings_->Trust->Roots(settings_->CaFile);
        } catch (const net::TrustStoreException& e) {
            throw HttpException(e.what(), static_cast<int>(CURLE_SSL_CACERT_BADFILE));
        }
        tls_.Roots = roots_.get();
    }

    Set(CURLOPT_URL, request_.Url.c_str());
    Set(CURLOPT_NOSIGNAL, 1L);
    // Ending a transfer whose name lookup is still running would otherwise wait for the lookup's
    // thread, up to the system resolver's whole time-out, and every other transfer of the client
    // with it. With this the thread is left to finish on its own and frees what it holds itself.
    Set(CURLOPT_QUICK_EXIT, 1L);
    Set(CURLOPT_ERRORBUFFER, errorBuffer_.data());
    Set(CURLOPT_PROTOCOLS_STR, "http,https");
    Set(CURLOPT_FOLLOWLOCATION, 0L);
    Set(CURLOPT_OPENSOCKETFUNCTION, &OpenCloseOnExecSocket);
    // Callers show the reason phrase, which HTTP/2 does not send.
    Set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    Set(CURLOPT_MAXLIFETIME_CONN, settings_->MaxConnectionLifetimeSeconds);
    // A resumed TLS session would skip the certificate check; without resumption every new
    // connection makes a full handshake and the check sees it.
    Set(CURLOPT_SSL_SESSIONID_CACHE, 0L);
    // The certificate check below verifies the chain and the name, then decides; curl only makes
    // sure that the handshake ended with the chain accepted.
    Set(CURLOPT_SSL_VERIFYPEER, 1L);
    Set(CURLOPT_SSL_VERIFYHOST, 0L);
    // curl calls this only for this transfer, while it opens a connection; the connection keeps
    // nothing of the transfer (see TlsChecks).
    Set(CURLOPT_SSL_CTX_FUNCTION, &InstallCertificateCheck);
    Set(CURLOPT_SSL_CTX_DATA, static_cast<void*>(&tls_));
    if (const CURLcode code = LeaveRootsToHook(easy_.get()); code != CURLE_OK) {
        throw std::runtime_error(fmt::format("libcurl refused to leave the roots to the TLS hook: {}", curl_easy_strerror(code)));
    }
    Set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    Set(CURLOPT_HEADERFUNCTION, &HttpTransfer::OnHeader);
    Set(CURLOPT_HEADERDATA, static_cast<void*>(this));
    Set(CURLOPT_WRITEFUNCTION, &HttpTransfer::OnBody);
    Set(CURLOPT_WRITEDATA, static_cast<void*>(this));
    // Without this curl neither asks for a compressed encoding nor undoes one.
    if (request_.Decompress) {
        Set(CURLOPT_ACCEPT_ENCODING, "");
    }
    SetMethodAndBody();
    SetHeaders();
}

void HttpTransfer::SetMethodAndBody() {
    const std::string& method = request_.Method;
    if (!IsToken(method)) {
        throw std::invalid_argument(fmt::format("\"{}\" is not an HTTP method.", method));
    }
    if (method == "HEAD") {
        if (request_.Body) {
            throw std::invalid_argument("A HEAD request cannot carry a body.");
        }
        Set(CURLOPT_NOBODY, 1L);
        return;
    }
    if (!request_.Body && (method == "POST" || method == "PUT" || method == "PATCH")) {
        request_.Body.emplace();
    }
    if (request_.Body) {
        Set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request_.Body->size()));
        Set(CURLOPT_POSTFIELDS, request_.Body->data());
    }
    // curl sends POST with a body and GET without one; any other method is named.
    if (method != (request_.Body ? "POST" : "GET")) {
        Set(CURLOPT_CUSTOMREQUEST, method.c_str());
    }
}

void HttpTransfer::SetHeaders() {
    for (const HttpHeader& header : request_.Headers.Items()) {
        if (!IsToken(header.Name)) {
            throw std::invalid_argument(fmt::format("\"{}\" is not an HTTP header name.", header.Name));
        }
        if (const std::optional<std::string> problem = ValueProblem(header.Value)) {
            throw std::invalid_argument(fmt::format("The value of the header {} holds {}.", header.Name, *problem));
        }
    }
    const auto append = [this](const std::string& line) {
        curl_slist* extended = curl_slist_append(headerList_.get(), line.c_str());
        if (extended == nullptr) {
            throw std::bad_alloc();
        }
        (void)headerList_.release();  // the same list, now one longer
        headerList_.reset(extended);
    };
    for (const HttpHeader& header : request_.Headers.Items()) {
        // curl sends "Name;" as a header with an empty value.
        append(header.Value.empty() ? header.Name + ";" : header.Name + ": " + header.Value);
    }
    // curl would label a body as a form and hold it back for "100 Continue"; neither was asked for.
    if (request_.Body && !request_.Headers.Get("Content-Type")) {
        append("Content-Type:");
    }
    if (!request_.Headers.Get("Expect")) {
        append("Expect:");
    }
    Set(CURLOPT_HTTPHEADER, headerList_.get());
}

std::size_t HttpTransfer::OnHeader(char* data, std::size_t size, std::size_t count, void* self) {
    const std::size_t length = size * count;
    try {
        static_cast<HttpTransfer*>(self)->HeaderLine(std::string_view(data, length));
        return length;
    } catch (...) {
        return 0;  // ends the transfer with a write error
    }
}

void HttpTransfer::HeaderLine(std::string_view raw) {
    // Only this thread writes headersDone_, so it may read it without the lock.
    if (headersDone_) {
        return;  // trailers after a chunked body
    }
    const std::string_view line = WithoutLineEnd(raw);
    if (line.starts_with("HTTP/")) {
        // A status line starts a new head: an interim 1xx one is replaced by the final one.
        head_ = ResponseHead{};
        fields_.clear();
        const std::size_t space = line.find(' ');
        head_.Version = std::string(line.substr(5, space == std::string_view::npos ? std::string_view::npos : space - 5));
        if (space != std::string_view::npos) {
            const std::string_view rest = line.substr(space + 1);
            head_.StatusCode = text::ParseDigits(rest.substr(0, 3)).value_or(0);
            if (rest.size() > 4) {
                head_.ReasonPhrase = std::string(text::Trim(rest.substr(4)));
            }
        }
        return;
    }
    if (line.empty()) {
        if (head_.StatusCode >= 100 && head_.StatusCode < 200) {
            return;
        }
        for (HttpHeader& field : fields_) {
            head_.Headers.Add(std::move(field.Name), std::move(field.Value));
        }
        fields_.clear();
        char* address = nullptr;
        if (curl_easy_getinfo(easy_.get(), CURLINFO_PRIMARY_IP, &address) == CURLE_OK && address != nullptr) {
            head_.RemoteAddress = address;
        }
        const std::lock_guard lock(mutex_);
        headersDone_ = true;
        ChangedLocked();
        return;
    }
    if ((line.front() == ' ' || line.front() == '\t') && !fields_.empty()) {
        // An obsolete folded line continues the previous field's value.
        fields_.back().Value += ' ';
        fields_.back().Value += text::Trim(line);
        return;
    }
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
        return;
    }
    fields_.push_back(
        HttpHeader{std::string(text::Trim(line.substr(0, colon))), std::string(text::Trim(line.substr(colon + 1)))});
}

std::size_t HttpTransfer::OnBody(char* data, std::size_t size, std::size_t count, void* self) {
    auto& transfer = *static_cast<HttpTransfer*>(self);
    const std::size_t length = size * count;
    const std::lock_guard lock(transfer.mutex_);
    if (transfer.body_.size() >= HighWater) {
        // curl keeps these bytes and hands them over again once the transfer is resumed.
        transfer.paused_ = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    try {
        transfer.body_.append(data, length);
    } catch (...) {
        return 0;
    }
    transfer.ChangedLocked();
    return length;
}

void HttpTransfer::Finish(CURLcode result) {
    std::exception_ptr failure;
    if (result != CURLE_OK) {
        FailureFacts facts;
        facts.Host = urlHost_;
        facts.Port = tls_.Port;
        facts.Detail = std::string(text::Trim(errorBuffer_.data()));
        facts.Handshake = tls_.Seen;
        long osError = 0;
        if (curl_easy_getinfo(easy_.get(), CURLINFO_OS_ERRNO, &osError) == CURLE_OK) {
            facts.OsError = osError;
        }
        failure = std::make_exception_ptr(HttpFailure(result, facts));
    }
    easy_.reset();
    headerList_.reset();
    const std::lock_guard lock(mutex_);
    finished_ = true;
    if (!failure && !headersDone_) {
        FailureFacts facts;
        facts.Host = urlHost_;
        facts.Port = tls_.Port;
        failure = std::make_exception_ptr(HttpFailure(CURLE_GOT_NOTHING, facts));
    }
    failure_ = failure;
    ChangedLocked();
}

void HttpTransfer::FinishClosed() {
    easy_.reset();
    headerList_.reset();
    const std::lock_guard lock(mutex_);
    finished_ = true;
    failure_ = std::make_exception_ptr(ClosedClientFailure());
    ChangedLocked();
}

void HttpTransfer::ChangedLocked() {
    ++version_;
    if (waiter_) {
        Waiter waiter = std::move(*waiter_);
        waiter_.reset();
        boost::asio::post(waiter.Executor, [resume = std::move(waiter.Resume)]() mutable {
            std::move(resume)(std::exception_ptr());
        });
    }
}

boost::asio::awaitable<void> HttpTransfer::WaitForChangeAsync(std::uint64_t seen, CancelToken token) {
    const boost::asio::any_io_executor executor = co_await boost::asio::this_coro::executor;
    const CancelRegistration registration = token.Register([weak = weak_from_this(), token] {
        if (const auto self = weak.lock()) {
            self->CancelWait(token);
        }
    });
    // Named, not written inside the co_await: GCC 12 destroys such a lambda twice.
    auto start = [&](Completion resume) {
        const std::lock_guard lock(mutex_);
        if (token.IsCancellationRequested() || version_ != seen) {
            boost::asio::post(executor, [resume = std::move(resume)]() mutable { std::move(resume)(std::exception_ptr()); });
        } else {
            waiter_.emplace(Waiter{std::move(resume), executor});
        }
    };
    co_await boost::asio::async_initiate<const boost::asio::use_awaitable_t<>&, void(std::exception_ptr)>(
        std::move(start), boost::asio::use_awaitable);
    // A cancellation that raced with a change still wins: the transfer has been dropped.
    token.ThrowIfCancellationRequested();
}

void HttpTransfer::CancelWait(const CancelToken& token) {
    std::optional<Waiter> waiter;
    {
        const std::lock_guard lock(mutex_);
        waiter.swap(waiter_);
    }
    if (waiter) {
        boost::asio::post(waiter->Executor, [resume = std::move(waiter->Resume), token]() mutable {
            std::move(resume)(std::make_exception_ptr(OperationCanceledException(token)));
        });
    }
    Abandon();
}

boost::asio::awaitable<void> HttpTransfer::WaitForHeadersAsync(CancelToken token) {
    for (;;) {
        std::uint64_t seen = 0;
        {
            const std::lock_guard lock(mutex_);
            if (headersDone_) {
                co_return;
            }
            if (finished_) {
                std::rethrow_exception(failure_);
            }
            seen = version_;
        }
        co_await WaitForChangeAsync(seen, token);
    }
}

boost::asio::awaitable<std::optional<std::string>> HttpTransfer::TakeAsync(std::size_t max, CancelToken token) {
    if (token.IsCancellationRequested()) {
        Abandon();
        throw OperationCanceledException(token);
    }
    for (;;) {
        std::uint64_t seen = 0;
        std::optional<std::string> piece;
        bool resume = false;
        {
            const std::lock_guard lock(mutex_);
            if (!body_.empty()) {
                if (max >= body_.size()) {
                    piece.emplace(std::move(body_));
                    body_.clear();
                } else {
                    piece.emplace(body_.substr(0, max));
                    body_.erase(0, max);
                }
                resume = paused_ && body_.size() < HighWater;
                paused_ = paused_ && !resume;
            } else if (finished_) {
                if (failure_) {
                    std::rethrow_exception(failure_);
                }
                co_return std::nullopt;
            } else {
                seen = version_;
            }
        }
        if (piece) {
            if (resume) {
                if (const auto engine = engine_.lock()) {
                    engine->Resume(shared_from_this());
                }
            }
            co_return piece;
        }
        co_await WaitForChangeAsync(seen, token);
    }
}

void HttpTransfer::Abandon() {
    {
        const std::lock_guard lock(mutex_);
        if (finished_) {
            return;
        }
    }
    if (const auto engine = engine_.lock()) {
        engine->Abandon(shared_from_this());
    }
}

}  // namespace wrenhold::core::http::detail
