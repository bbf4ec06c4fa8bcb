#include "engine/probes/url/TrustedClients.h"

#include "core/text/Text.h"

#include <algorithm>

namespace wrenhold::ondrel {

TrustedClient::TrustedClient(CertificateEndpoint server, core::http::HttpClientOptions options, CertificateLog& log)
    : server_(std::move(server)), log_(log) {
    options.ValidateCertificate = [this](const core::http::TlsHandshake& handshake) { return Validate(handshake); };
    client_ = std::make_unique<core::http::HttpClient>(std::move(options));
}

bool TrustedClient::Validate(const core::http::TlsHandshake& handshake) {
    if (CertificateLog::Covers(server_, handshake.Host, handshake.Port)) {
        const core::Sha256Digest fingerprint = core::Sha256(handshake.Certificate());
        const std::lock_guard lock(mutex_);
        if (retired_) {
            return false;
        }
        if (!pinned_) {
            pinned_ = fingerprint;
        } else if (*pinned_ != fingerprint) {
            // Not recorded in the log: the check that sends again through a new client records it.
            retired_ = true;
            return false;
        }
    }
    return log_.Validate(handshake, server_);
}

bool TrustedClient::RefusedAsChanged(const core::http::HttpException& failure) const {
    const std::optional<core::http::TlsHandshake>& refused = failure.RefusedHandshake();
    return retired_ && refused && CertificateLog::Covers(server_, refused->Host, refused->Port);
}

TrustedClients::TrustedClients(OptionsFunction options, CertificateLog& log, std::size_t most)
    : options_(std::move(options)), idle_(options_().MaxConnectionLifetime), log_(log), most_(std::max<std::size_t>(most, 1)) {}

TrustedClients::~TrustedClients() = default;

std::shared_ptr<TrustedClient> TrustedClients::For(const CertificateEndpoint& server) {
    const auto now = std::chrono::steady_clock::now();
    std::vector<std::shared_ptr<TrustedClient>> dropped;
    std::shared_ptr<TrustedClient> client;
    {
        const std::lock_guard lock(mutex_);
        Entry& entry = clients_[Key(text::FoldCase(server.Host), server.Port)];
        if (!entry.Client || entry.Client->Retired()) {
            // A retired client lives on with the checks that still hold it.
            dropped.push_back(std::move(entry.Client));
            entry.Client = std::make_shared<TrustedClient>(server, options_(), log_);
        }
        entry.LastUsed = now;
        client = entry.Client;
        DropUnused(now, dropped);
    }
    return client;
}

void TrustedClients::DropUnused(std::chrono::steady_clock::time_point now,
                                std::vector<std::shared_ptr<TrustedClient>>& dropped) {
    // A client that no check holds is held by its entry alone.
    const auto unheld = [](const Entry& entry) { return entry.Client.use_count() == 1; };
    for (auto it = clients_.begin(); it != clients_.end();) {
        if (unheld(it->second) && now - it->second.LastUsed > idle_) {
            dropped.push_back(std::move(it->second.Client));
            it = clients_.erase(it);
        } else {
            ++it;
        }
    }
    while (clients_.size() > most_) {
        auto oldest = clients_.end();
        for (auto it = clients_.begin(); it != clients_.end(); ++it) {
            if (unheld(it->second) && (oldest == clients_.end() || it->second.LastUsed < oldest->second.LastUsed)) {
                oldest = it;
            }
        }
        if (oldest == clients_.end()) {
            return;  // every client is in use
        }
        dropped.push_back(std::move(oldest->second.Client));
        clients_.erase(oldest);
    }
}

boost::asio::awaitable<core::http::HttpResponse> TrustedClients::SendAsync(
    CertificateEndpoint server, core::http::HttpRequest request, core::CancelToken cancel,
    std::vector<std::shared_ptr<TrustedClient>>& held) {
    std::shared_ptr<TrustedClient> client = For(server);
    held.push_back(client);
    try {
        // A copy, as the request may have to go again.
        core::http::HttpRequest first = request;
        co_return co_await client->Client().SendAsync(std::move(first), cancel);
    } catch (const core::http::HttpException& failure) {
        if (!client->RefusedAsChanged(failure)) {
            throw;
        }
    }
    // The server shows a new certificate: a new client pins it (see TrustedClient).
    client = For(server);
    held.push_back(client);
    co_return co_await client->Client().SendAsync(std::move(request), cancel);
}

std::size_t TrustedClients::Count() const {
    const std::lock_guard lock(mutex_);
    return clients_.size();
}

}  // namespace wrenhold::ondrel
