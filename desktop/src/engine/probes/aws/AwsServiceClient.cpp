#include "engine/probes/aws/AwsServiceClient.h"

#include "core/json/JsonReadError.h"
#include "core/json/JsonText.h"
#include "core/text/Text.h"
#include "engine/probes/aws/AwsErrors.h"
#include "engine/probes/aws/AwsSigner.h"

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <fmt/format.h>

#include <chrono>
#include <optional>

namespace wrenhold::ondrel {
namespace {

struct ErrorParts {
    std::string Code;
    std::string Message;
};

// The first element with the name anywhere in the document, as text. The query services wrap their
// error differently (EC2 in Response/Errors/Error, the others in ErrorResponse/Error, S3 in Error),
// but each names it by Code and Message.
std::string ElementText(const pugi::xml_document& document, const char* name) {
    const pugi::xpath_node node = document.select_node(fmt::format("//*[local-name()='{}']", name).c_str());
    return node ? std::string(node.node().child_value()) : std::string();
}

std::optional<ErrorParts> XmlError(const std::string& body) {
    pugi::xml_document document;
    if (!document.load_buffer(body.data(), body.size())) return std::nullopt;
    ErrorParts parts{ElementText(document, "Code"), ElementText(document, "Message")};
    if (parts.Code.empty() && parts.Message.empty()) return std::nullopt;
    return parts;
}

std::string StringMember(const boost::json::object& object, std::initializer_list<std::string_view> names) {
    for (const std::string_view name : names) {
        const boost::json::value* member = object.if_contains(name);
        if (member != nullptr && member->is_string()) return std::string(member->get_string());
    }
    return {};
}

// The JSON services (Lambda, and SQS in its newer protocol) name the code in the header
// X-Amzn-ErrorType or in "__type" or "code", each possibly followed by ":" and more, or preceded by a
// namespace and "#".
std::optional<ErrorParts> JsonError(const std::string& body, const core::http::HttpHeaders& headers) {
    ErrorParts parts;
    try {
        const boost::json::value root = core::ParseJson(body, {});
        if (const boost::json::object* object = root.if_object()) {
            parts.Code = StringMember(*object, {"__type", "code", "Code"});
            parts.Message = StringMember(*object, {"message", "Message", "errorMessage"});
        }
    } catch (const core::JsonReadError&) {
        // Not JSON: the header alone may still name the error.
    }
    if (const auto type = headers.Get("X-Amzn-ErrorType")) parts.Code = *type;
    if (const std::size_t hash = parts.Code.rfind('#'); hash != std::string::npos) parts.Code.erase(0, hash + 1);
    if (const std::size_t colon = parts.Code.find(':'); colon != std::string::npos) parts.Code.resize(colon);
    if (parts.Code.empty() && parts.Message.empty()) return std::nullopt;
    return parts;
}

[[noreturn]] void ThrowServiceError(const std::string& words, const core::http::ResponseHead& head, const std::string& body) {
    std::optional<ErrorParts> parts = XmlError(body);
    if (!parts) parts = JsonError(body, head.Headers);
    if (!parts) parts = ErrorParts{{}, head.ReasonPhrase};
    throw AwsServiceException(words, head.StatusCode, std::move(parts->Code), std::move(parts->Message));
}

}  // namespace

AwsServiceClient::AwsServiceClient(core::http::HttpClient& client, const AwsEndpoints& endpoints,
                                   const AwsCredentials& credentials, std::string service, std::string region,
                                   std::string words)
    : client_(client),
      credentials_(credentials),
      base_(endpoints.Of(service, region)),
      service_(std::move(service)),
      region_(std::move(region)),
      words_(std::move(words)) {}

boost::asio::awaitable<pugi::xml_document> AwsServiceClient::QueryAsync(std::string_view action,
                                                                        std::string_view version, Fields fields, core::CancelToken cancel) const {
    std::string query = "/?Action=" + text::PercentEncode(action) + "&Version=" + text::PercentEncode(version);
    for (const auto& [name, value] : fields) query += "&" + text::PercentEncode(name) + "=" + text::PercentEncode(value);
    const std::string body = co_await GetAsync(std::move(query), cancel);
    co_return ReadXml(body);
}

boost::asio::awaitable<std::string> AwsServiceClient::GetAsync(std::string pathAndQuery, core::CancelToken cancel) const {
    core::http::HttpRequest request;
    request.Method = "GET";
    request.Url = base_ + pathAndQuery;
    AwsSigner::Sign(request, credentials_, region_, service_, std::chrono::system_clock::now());

    core::http::HttpResponse response = co_await client_.SendAsync(std::move(request), cancel);
    core::http::HttpBody body = co_await response.ReadBodyAsync(MaxAnswerBytes, cancel);
    if (body.Cut) {
        throw AwsException(fmt::format("{} sent an answer longer than {} bytes, which is not the answer asked for. "
                                       "Try again later.",
                                       words_, MaxAnswerBytes));
    }
    const int status = response.StatusCode();
    if (status < 200 || status > 299) ThrowServiceError(words_, response.Head(), body.Bytes);
    co_return std::move(body.Bytes);
}

pugi::xml_document AwsServiceClient::ReadXml(const std::string& body) const {
    pugi::xml_document document;
    if (!document.load_buffer(body.data(), body.size()) || !document.document_element()) {
        throw AwsException(fmt::format("{} sent an answer that is not the XML it sends. Try again later.", words_));
    }
    return document;
}

}  // namespace wrenhold::ondrel
