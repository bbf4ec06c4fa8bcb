#include "core/http/HttpClient.h"

#include "core/http/CurlEngine.h"
#include "core/http/HttpTransfer.h"
#include "core/net/TrustStore.h"

#include <stdexcept>

namespace wrenhold::core::http {

namespace {

std::shared_ptr<const detail::ClientSettings> SettingsOf(const HttpClientOptions& options) {
    if (options.MaxConnectionLifetime.count() <= 0) {
        throw std::invalid_argument("MaxConnectionLifetime must be at least one second");
    }
    auto settings = std::make_shared<detail::ClientSettings>();
    settings->MaxConnectionLifetimeSeconds = static_cast<long>(options.MaxConnectionLifetime.count());
    settings->Validator = options.ValidateCertificate;
    settings->CaFile = options.CaFile;
    settings->Trust = &net::TrustStore::OrProcess(options.Roots);
    return settings;
}

void RequireKept(std::size_t count) {
    if (count == 0) {
        throw std::invalid_argument("KeptConnections must be at least one");
    }
}

std::size_t KeptOf(const HttpClientOptions& options) {
    RequireKept(options.KeptConnections);
    return options.KeptConnections;
}

}  // namespace

HttpClient::HttpClient(HttpClientOptions options)
    : settings_(SettingsOf(options)), engine_(std::make_shared<detail::CurlEngine>(KeptOf(options))) {}

HttpClient::~HttpClient() { engine_->Stop(); }

void HttpClient::KeepConnections(std::size_t count) {
    RequireKept(count);
    engine_->Keep(count);
}

boost::asio::awaitable<HttpResponse> HttpClient::SendAsync(HttpRequest request, CancelToken token) {
    token.ThrowIfCancellationRequested();
    std::shared_ptr<detail::HttpTransfer> transfer = detail::HttpTransfer::Create(std::move(request), settings_, engine_);
    engine_->Start(transfer);
    co_await transfer->WaitForHeadersAsync(token);
    co_return HttpResponse(std::move(transfer));
}

}  // namespace wrenhold::core::http
