// Every sentence the HTTP client words a failed transfer with, including those no loopback server
// can bring about here (a proxy or a name that cannot be found, curl's own time limit).
#include "core/http/CurlErrors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace wrenhold::core::http::detail {
namespace {

FailureFacts Facts(std::string detail = {}, long osError = 0) {
    return FailureFacts{.Host = "shop.example.test", .Port = 8443, .OsError = osError, .Detail = std::move(detail),
                        .Handshake = std::nullopt};
}

FailureFacts Refused(CertificateProblems problems, std::string chainProblem = {}) {
    FailureFacts facts = Facts();
    facts.Handshake = TlsHandshake{.Host = "shop.example.test", .Port = 8443, .Chain = {}, .Problems = problems,
                                   .ChainProblem = std::move(chainProblem)};
    return facts;
}

TEST(HttpFailureWordsTest, EachFailureReadsAsASentenceThatNamesTheServer) {
    const struct {
        CURLcode Code;
        FailureFacts Facts;
        std::string Message;
    } cases[] = {
        {CURLE_COULDNT_RESOLVE_PROXY, Facts("Could not resolve proxy: proxy.example.test."),
         "Could not find the proxy server: Could not resolve proxy: proxy.example.test. Check the proxy settings."},
        {CURLE_COULDNT_RESOLVE_HOST, Facts("Could not resolve host: shop.example.test"),
         "Could not find the server shop.example.test: the name is not known. Check the address and the network."},
        {CURLE_COULDNT_CONNECT, Facts({}, ECONNREFUSED), "Could not connect to shop.example.test:8443: connection refused."},
        {CURLE_COULDNT_CONNECT, Facts({}, ENETUNREACH),
         "Could not connect to shop.example.test:8443: the network is unreachable."},
        {CURLE_COULDNT_CONNECT, Facts({}, EHOSTUNREACH),
         "Could not connect to shop.example.test:8443: the host is unreachable."},
        {CURLE_COULDNT_CONNECT, Facts({}, ETIMEDOUT),
         "Could not connect to shop.example.test:8443: the connection timed out."},
        {CURLE_COULDNT_CONNECT, Facts({}, EACCES),
         "Could not connect to shop.example.test:8443: the connection was not permitted."},
        {CURLE_COULDNT_CONNECT, Facts({}, EPERM),
         "Could not connect to shop.example.test:8443: the connection was not permitted."},
        {CURLE_COULDNT_CONNECT, Facts("Failed to connect to shop.example.test port 8443.", EADDRNOTAVAIL),
         "Could not connect to shop.example.test:8443: Failed to connect to shop.example.test port 8443."},
        {CURLE_OPERATION_TIMEDOUT, Facts("Operation timed out after 300000 milliseconds"),
         "The connection to shop.example.test:8443 timed out. Check that the server is running and reachable."},
        {CURLE_SSL_CONNECT_ERROR, Facts("error:0A00010B:SSL routines::wrong version number"),
         "Could not make a secure connection to shop.example.test:8443: error:0A00010B:SSL routines::wrong version "
         "number."},
        {CURLE_PEER_FAILED_VERIFICATION, Facts("SSL certificate problem: self-signed certificate."),
         "The certificate of shop.example.test was refused: SSL certificate problem: self-signed certificate."},
        {CURLE_PEER_FAILED_VERIFICATION, Refused(CertificateProblems::None),
         "The certificate of shop.example.test was refused."},
        {CURLE_PEER_FAILED_VERIFICATION, Refused(CertificateProblems::NotShown),
         "The certificate of shop.example.test was refused: the server showed none."},
        {CURLE_PEER_FAILED_VERIFICATION,
         Refused(CertificateProblems::NameMismatch | CertificateProblems::ChainErrors, "it has expired"),
         "The certificate of shop.example.test was refused: it is not for shop.example.test, and it has expired."},
        {CURLE_GOT_NOTHING, Facts("Empty reply from server"),
         "shop.example.test:8443 closed the connection without answering."},
        {CURLE_SEND_ERROR, Facts("Send failure: Broken pipe"),
         "The connection to shop.example.test:8443 failed while sending the request: Send failure: Broken pipe."},
        {CURLE_RECV_ERROR, Facts("Recv failure: Connection reset by peer"),
         "The connection to shop.example.test:8443 failed while receiving the answer: Recv failure: Connection reset "
         "by peer."},
        {CURLE_PARTIAL_FILE, Facts("transfer closed with 90 bytes remaining to read"),
         "The connection to shop.example.test:8443 closed before the whole answer arrived."},
        {CURLE_UNSUPPORTED_PROTOCOL, Facts("Received HTTP/0.9 when not allowed"),
         "shop.example.test:8443 did not answer in HTTP: Received HTTP/0.9 when not allowed."},
        {CURLE_WEIRD_SERVER_REPLY, Facts("Unsupported HTTP version in response"),
         "shop.example.test:8443 did not answer in HTTP: Unsupported HTTP version in response."},
        {CURLE_BAD_CONTENT_ENCODING, Facts("Error while processing content unencoding: incorrect header check"),
         "The answer of shop.example.test:8443 could not be decompressed: Error while processing content "
         "unencoding: incorrect header check."},
        {CURLE_ABORTED_BY_CALLBACK, Facts(),
         "The request to shop.example.test:8443 was dropped before its answer was read."},
        // Any other failure, in curl's words when it gave none of its own.
        {CURLE_TOO_MANY_REDIRECTS, Facts(),
         "The request to shop.example.test:8443 failed: Number of redirects hit maximum amount."},
        {CURLE_OUT_OF_MEMORY, Facts("Out of memory..."), "The request to shop.example.test:8443 failed: Out of memory."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Message);
        const HttpException failure = HttpFailure(c.Code, c.Facts);
        EXPECT_EQ(std::string(failure.what()), c.Message);
        EXPECT_EQ(failure.CurlCode(), static_cast<int>(c.Code));
        EXPECT_EQ(failure.RefusedHandshake(), c.Code == CURLE_PEER_FAILED_VERIFICATION ? c.Facts.Handshake : std::nullopt);
    }
}

}  // namespace
}  // namespace wrenhold::core::http::detail
