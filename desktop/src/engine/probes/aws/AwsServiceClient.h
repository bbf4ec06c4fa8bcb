#pragma once

#include "core/http/HttpClient.h"
#include "core/runtime/CancelToken.h"
#include "engine/probes/aws/AwsCredentials.h"
#include "engine/probes/aws/AwsEndpoints.h"

#include <pugixml.hpp>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wrenhold::ondrel {

// One AWS service in one region, as the reader calls it: each call is one signed GET through the
// program's HTTP client, whose answer is read whole (up to MaxAnswerBytes). An error answer fails
// with AwsServiceException, carrying the code and message read from its XML or JSON body; an answer
// that cannot be read fails with AwsException; HTTP failures and cancellation pass unchanged.
//
// Holds references only: the client, the endpoints and the credentials must outlive it.
class AwsServiceClient {
public:
    // The answers read are a few kilobytes; a far longer one is not the answer asked for.
    static constexpr std::size_t MaxAnswerBytes = 1024 * 1024;

    using Fields = std::vector<std::pair<std::string, std::string>>;

    // `service` is the service's name in its host and its signature ("ec2", "s3"); `words` its name
    // in messages ("EC2"). The region is checked by the endpoints (AwsException when refused).
    AwsServiceClient(core::http::HttpClient& client, const AwsEndpoints& endpoints, const AwsCredentials& credentials,
                     std::string service, std::string region, std::string words);

    // A call of the query protocol (EC2, RDS, SQS, CloudWatch): the action, the API version and the
    // fields in the query. Gives the answer's XML document. The action and the version are literals,
    // which outlive the call.
    [[nodiscard]] boost::asio::awaitable<pugi::xml_document> QueryAsync(std::string_view action, std::string_view version,
                                                                        Fields fields, core::CancelToken cancel) const;

    // A GET of the path, whose parts the caller has percent-encoded, with an optional query. Gives the
    // answer's body as it came.
    [[nodiscard]] boost::asio::awaitable<std::string> GetAsync(std::string pathAndQuery, core::CancelToken cancel) const;

    // The answer read as XML; AwsException when it is not.
    [[nodiscard]] pugi::xml_document ReadXml(const std::string& body) const;

private:
    core::http::HttpClient& client_;
    const AwsCredentials& credentials_;
    std::string base_;
    std::string service_;
    std::string region_;
    std::string words_;
};

}  // namespace wrenhold::ondrel
