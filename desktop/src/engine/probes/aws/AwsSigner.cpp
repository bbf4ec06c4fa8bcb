#include "engine/probes/aws/AwsSigner.h"

#include "core/crypto/Sha256.h"
#include "core/text/Text.h"

#include <boost/url/parse.hpp>
#include <date/date.h>
#include <fmt/format.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <array>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

namespace wrenhold::ondrel {
namespace {

using Key = std::array<unsigned char, 32>;

// HMAC-SHA256 of the data under the key.
Key Hmac(std::string_view key, std::string_view data) {
    Key mac{};
    unsigned int length = 0;
    if (HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
             data.size(), mac.data(), &length) == nullptr) {
        throw std::runtime_error("The AWS request could not be signed, as OpenSSL could not compute an HMAC.");
    }
    return mac;
}

std::string_view View(const Key& key) { return {reinterpret_cast<const char*>(key.data()), key.size()}; }

// The key of one day, region and service, derived from the secret key. Every step is wiped.
core::Wiped<Key> SigningKey(const std::string& secret, std::string_view day, std::string_view region,
                            std::string_view service) {
    const core::Wiped<std::string> start("AWS4" + secret);
    const core::Wiped<Key> dayKey(Hmac(start.Get(), day));
    const core::Wiped<Key> regionKey(Hmac(View(dayKey.Get()), region));
    const core::Wiped<Key> serviceKey(Hmac(View(regionKey.Get()), service));
    return core::Wiped<Key>(Hmac(View(serviceKey.Get()), "aws4_request"));
}

// The path as AWS canonicalises it: S3 takes the path as sent; every other service encodes each
// segment of the already-encoded path once more.
std::string CanonicalPath(std::string_view path, std::string_view service) {
    if (path.empty()) return "/";
    if (service == "s3") return std::string(path);
    std::string out;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = path.find('/', start);
        out += text::PercentEncode(path.substr(start, slash - start));
        if (slash == std::string_view::npos) break;
        out += '/';
        start = slash + 1;
    }
    return out;
}

// The query's fields, each name and value encoded, sorted by name and then value.
std::string CanonicalQuery(const boost::urls::url_view& url) {
    std::vector<std::pair<std::string, std::string>> fields;
    for (const auto& field : url.params()) {
        fields.emplace_back(text::PercentEncode(field.key), text::PercentEncode(field.value));
    }
    std::sort(fields.begin(), fields.end());
    std::string out;
    for (const auto& [name, value] : fields) {
        if (!out.empty()) out += '&';
        out += name + "=" + value;
    }
    return out;
}

// A header value with its ends trimmed and each run of spaces inside it made one.
std::string CanonicalValue(std::string_view value) {
    std::string out;
    for (const char c : text::Trim(value)) {
        if (c == ' ' && !out.empty() && out.back() == ' ') continue;
        out += c;
    }
    return out;
}

std::string HostOf(const boost::urls::url_view& url) {
    std::string host(url.encoded_host_address());
    if (url.has_port()) host += ":" + std::string(url.port());
    return text::ToLower(host);
}

}  // namespace

void AwsSigner::Sign(core::http::HttpRequest& request, const AwsCredentials& credentials, std::string_view region,
                     std::string_view service, std::chrono::system_clock::time_point now) {
    const auto parsed = boost::urls::parse_absolute_uri(request.Url);
    if (!parsed) throw std::invalid_argument("An AWS request needs an absolute address.");
    const boost::urls::url_view url = *parsed;

    const auto seconds = std::chrono::floor<std::chrono::seconds>(now);
    const std::string stamp = date::format("%Y%m%dT%H%M%SZ", seconds);
    const std::string day = stamp.substr(0, 8);
    const std::string payloadHash = core::ToHex(core::Sha256(request.Body.value_or("")));

    request.Headers.Add("X-Amz-Date", stamp);
    if (credentials.SessionToken) request.Headers.Add("X-Amz-Security-Token", credentials.SessionToken->Get());
    if (service == "s3") request.Headers.Add("X-Amz-Content-SHA256", payloadHash);

    // Names in lower case, sorted; repeated names join their values with commas.
    std::map<std::string, std::string> headers{{"host", HostOf(url)}};
    for (const core::http::HttpHeader& header : request.Headers.Items()) {
        std::string& value = headers[text::ToLower(header.Name)];
        if (!value.empty()) value += ',';
        value += CanonicalValue(header.Value);
    }
    std::string canonicalHeaders;
    std::string signedHeaders;
    for (const auto& [name, value] : headers) {
        canonicalHeaders += name + ":" + value + "\n";
        if (!signedHeaders.empty()) signedHeaders += ';';
        signedHeaders += name;
    }

    const std::string canonicalRequest =
        fmt::format("{}\n{}\n{}\n{}\n{}\n{}", request.Method, CanonicalPath(url.encoded_path(), service),
                    CanonicalQuery(url), canonicalHeaders, signedHeaders, payloadHash);
    const std::string scope = fmt::format("{}/{}/{}/aws4_request", day, region, service);
    const std::string stringToSign =
        fmt::format("AWS4-HMAC-SHA256\n{}\n{}\n{}", stamp, scope, core::ToHex(core::Sha256(canonicalRequest)));

    const core::Wiped<Key> key = SigningKey(credentials.SecretAccessKey.Get(), day, region, service);
    const std::string signature = core::ToHex(Hmac(View(key.Get()), stringToSign));
    request.Headers.Add("Authorization", fmt::format("AWS4-HMAC-SHA256 Credential={}/{}, SignedHeaders={}, Signature={}",
                                                     credentials.AccessKeyId, scope, signedHeaders, signature));
}

}  // namespace wrenhold::ondrel
