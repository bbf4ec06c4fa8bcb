#include "monitor/alerts/SmtpAlertMailer.h"

#include "monitor/alerts/AlertMailComposer.h"
#include "core/http/CurlRoots.h"
#include "core/net/TrustStore.h"
#include "core/runtime/Async.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <memory>
#include <vector>

namespace wrenhold::monitor::alerts {

namespace {

struct EasyDeleter {
    void operator()(CURL* easy) const noexcept { curl_easy_cleanup(easy); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const noexcept { curl_slist_free_all(list); }
};

// The message as libcurl reads it for the DATA command.
struct Upload {
    std::string_view Rest;
};

std::size_t ReadUpload(char* buffer, std::size_t size, std::size_t count, void* user) {
    auto& upload = *static_cast<Upload*>(user);
    const std::size_t n = std::min(size * count, upload.Rest.size());
    std::memcpy(buffer, upload.Rest.data(), n);
    upload.Rest.remove_prefix(n);
    return n;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const core::CancelToken*>(user)->IsCancellationRequested() ? 1 : 0;
}

void Set(CURL* easy, CURLoption option, auto value) {
    if (curl_easy_setopt(easy, option, value) != CURLE_OK) {
        throw std::runtime_error("libcurl refused an SMTP option.");
    }
}

}  // namespace

SmtpAlertMailer::SmtpAlertMailer(core::Runtime& runtime, std::optional<std::filesystem::path> caFile,
                                 std::chrono::milliseconds timeout)
    : runtime_(runtime), caFile_(std::move(caFile)), timeout_(timeout) {}

boost::asio::awaitable<void> SmtpAlertMailer::SendAsync(const AlertChannel& channel, std::optional<std::string> password,
                                                        std::string subject, std::string body,
                                                        core::CancelToken token) {
    const std::string server = channel.SmtpServer.value_or("");
    // The name goes into the address libcurl connects to: only a host name or IP address may.
    if (server.empty() || !std::all_of(server.begin(), server.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '-' || c == ':';
        })) {
        throw AlertMailException("the server's name is not a host name or IP address.");
    }
    if (channel.User && channel.Security == SmtpSecurity::None) {
        throw AlertMailException(
            "the channel signs in, which is only done over an encrypted connection. Set its security to STARTTLS.");
    }
    const MailAddress from = ParseMailAddress(channel.From.value_or(""));
    std::vector<MailAddress> to;
    if (channel.To) {
        for (const std::string& entry : *channel.To) {
            std::vector<MailAddress> some = ParseMailAddressList(entry);
            to.insert(to.end(), some.begin(), some.end());
        }
    }
    if (to.empty()) {
        throw AlertMailException("the channel names no recipient.");
    }
    const std::string url = fmt::format("smtp://{}:{}",
                                        server.find(':') != std::string::npos ? "[" + server + "]" : server, channel.Port);
    // A cancelled await leaves the send running on the pool, so it owns copies of all it reads.
    std::string mail = ComposeMail(from, to, subject, body);
    const bool startTls = channel.Security == SmtpSecurity::StartTls;
    auto send = [url, mail = std::move(mail), from, to = std::move(to), startTls, user = channel.User,
                 password = std::move(password), caFile = caFile_, timeout = timeout_](const core::CancelToken& jobToken) {
        const std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
        if (!easy) throw std::runtime_error("libcurl could not start an SMTP transfer.");
        std::unique_ptr<curl_slist, ListDeleter> recipients;
        for (const MailAddress& address : to) {
            curl_slist* next = curl_slist_append(recipients.get(), ("<" + address.Envelope + ">").c_str());
            if (!next) throw std::bad_alloc();
            (void)recipients.release();
            recipients.reset(next);
        }
        // Read from the process's store, once for every connection of the program; a CA file
        // that cannot be read fails the send with the file's name.
        core::net::TrustedRoots roots;
        try {
            roots = core::net::TrustStore::Process().Roots(caFile);
        } catch (const core::net::TrustStoreException& e) {
            throw AlertMailException(e.what());
        }
        std::array<char, CURL_ERROR_SIZE> error{};
        Upload upload{mail};
        CURL* e = easy.get();
        Set(e, CURLOPT_URL, url.c_str());
        Set(e, CURLOPT_PROTOCOLS_STR, "smtp");
        Set(e, CURLOPT_NOSIGNAL, 1L);
        Set(e, CURLOPT_ERRORBUFFER, error.data());
        Set(e, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
        Set(e, CURLOPT_SSL_VERIFYPEER, 1L);
        Set(e, CURLOPT_SSL_VERIFYHOST, 2L);
        if (core::http::LeaveRootsToHook(e) != CURLE_OK) throw std::runtime_error("libcurl refused an SMTP option.");
        Set(e, CURLOPT_SSL_CTX_FUNCTION, &core::http::InstallRoots);
        Set(e, CURLOPT_SSL_CTX_DATA, static_cast<void*>(roots.get()));
        if (startTls) Set(e, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        if (user) {
            Set(e, CURLOPT_USERNAME, user->c_str());
            Set(e, CURLOPT_PASSWORD, password.value_or("").c_str());
        }
        Set(e, CURLOPT_MAIL_FROM, ("<" + from.Envelope + ">").c_str());
        Set(e, CURLOPT_MAIL_RCPT, recipients.get());
        Set(e, CURLOPT_UPLOAD, 1L);
        Set(e, CURLOPT_READFUNCTION, &ReadUpload);
        Set(e, CURLOPT_READDATA, &upload);
        Set(e, CURLOPT_NOPROGRESS, 0L);
        Set(e, CURLOPT_XFERINFOFUNCTION, &Progress);
        Set(e, CURLOPT_XFERINFODATA, &jobToken);
        const CURLcode code = curl_easy_perform(e);
        if (code == CURLE_OK || code == CURLE_ABORTED_BY_CALLBACK) {
            // A cancelled send ends the await before this; its result is dropped.
            return;
        }
        throw AlertMailException(error[0] != '\0' ? std::string(error.data()) : std::string(curl_easy_strerror(code)));
    };
    co_await core::RunBlockingAsync(runtime_, std::move(send), std::move(token));
}

}  // namespace wrenhold::monitor::alerts
