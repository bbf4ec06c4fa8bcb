#include "core/azure/AzureRestClient.h"

#include "core/azure/AzureRestException.h"
#include "core/http/DiagnosticHttp.h"
#include "core/json/JsonReadError.h"
#include "core/json/JsonText.h"
#include "core/text/Text.h"

#include <boost/json/object.hpp>
#include <boost/json/string.hpp>

#include <stdexcept>
#include <utility>

namespace wrenhold::core::azure {
namespace {

// Made once, on first use by a client that was given none of its own.
http::TimedHttpClient SharedClient() {
    static const std::shared_ptr<http::HttpClient> client = std::make_shared<http::HttpClient>();
    return http::TimedHttpClient(client, AzureRestClient::SharedClientTimeout);
}

const boost::json::string* StringMember(const boost::json::object& object, std::string_view name) {
    const boost::json::value* member = object.if_contains(name);
    return member == nullptr ? nullptr : member->if_string();
}

}  // namespace

AzureRestClient::AzureRestClient(std::shared_ptr<identity::ITokenCredential> credential,
                                 std::optional<http::TimedHttpClient> client)
    : credential_(std::move(credential)), client_(client ? std::move(*client) : SharedClient()) {
    if (!credential_) throw std::invalid_argument("credential");
}

std::string AzureRestClient::ReadError(std::string_view body, std::string_view reasonPhrase) {
    try {
        const boost::json::value root = ParseJson(body, {});
        if (const boost::json::object* object = root.if_object()) {
            const boost::json::value* error = object->if_contains("error");
            if (const boost::json::object* details = error == nullptr ? nullptr : error->if_object()) {
                const boost::json::string* code = StringMember(*details, "code");
                const boost::json::string* message = StringMember(*details, "message");
                if (code != nullptr && message != nullptr) return std::string(*code) + ": " + std::string(*message);
            }
        }
    } catch (const JsonReadError&) {
        // An answer that is not JSON, such as a gateway's HTML page: the reason phrase says more.
    }
    return text::IsBlank(reasonPhrase) ? std::string("Unknown error") : std::string(reasonPhrase);
}

boost::asio::awaitable<std::optional<boost::json::value>> AzureRestClient::SendAsync(
    std::string method, std::string address, std::string scope, std::optional<std::string> body,
    std::optional<std::string> tenantId, CancelToken token) const {
    identity::TokenRequestContext tokenRequest;
    tokenRequest.Scopes.push_back(std::move(scope));
    tokenRequest.TenantId = std::move(tenantId);
    const identity::AccessToken access = co_await credential_->GetTokenAsync(std::move(tokenRequest), token);

    http::HttpRequest request;
    request.Method = std::move(method);
    request.Url = std::move(address);
    request.Headers.Add("Authorization", "Bearer " + access.Token);
    if (body) {
        request.Headers.Add("Content-Type", "application/json; charset=utf-8");
        request.Body = std::move(body);
    }
    const http::FullResponse response =
        co_await http::DiagnosticHttp::SendAsync(client_, std::move(request), MaxAnswerBytes, token);

    const int status = response.StatusCode();
    if (status < 200 || status > 299) throw AzureRestException(status, ReadError(response.Body, response.Head.ReasonPhrase));
    if (text::IsBlank(response.Body)) co_return std::nullopt;
    co_return ParseJson(response.Body, {});
}

}  // namespace wrenhold::core::azure
