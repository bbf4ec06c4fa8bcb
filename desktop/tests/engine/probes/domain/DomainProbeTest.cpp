#include "engine/probes/domain/DomainProbe.h"

#include "core/http/HttpClient.h"
#include "core/http/HttpTesting.h"
#include "core/http/TestCertificates.h"
#include "core/http/TestHttpServer.h"
#include "core/runtime/CancelSource.h"
#include "core/runtime/OperationCanceledException.h"
#include "core/runtime/Runtime.h"
#include "engine/probes/ProbeResultTesting.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace wrenhold::ondrel {
namespace {

using boost::asio::awaitable;
using core::http::testing::Answer;
using core::http::testing::LeafSpec;
using core::http::testing::ServerExchange;
using core::http::testing::TestCertificateAuthority;
using core::http::testing::TestHttpServer;
using core::http::testing::TrustedTestRoot;
using testing::DetailsOf;
using namespace std::chrono;

const system_clock::time_point Now = sys_days(2026y / February / 1) + 12h;

OndrelMonitor DomainMonitor(std::string domain = "example.com") {
    return OndrelMonitor{.Name = "domain", .Kind = OndrelKind::Domain, .Address = std::move(domain)};
}

const std::string Record = R"({
  "objectClassName": "domain",
  "ldhName": "EXAMPLE.COM",
  "status": ["client transfer prohibited", "active"],
  "events": [
    {"eventAction": "registration", "eventDate": "1995-08-14T04:00:00Z"},
    {"eventAction": "last changed", "eventDate": "2025-08-14T07:01:44Z"},
    {"eventAction": "EXPIRATION", "eventDate": "2026-03-01T04:00:00Z"}
  ],
  "entities": [
    {"objectClassName": "entity", "handle": "376", "roles": ["registrar"],
     "vcardArray": ["vcard", [["version", {}, "text", "4.0"], ["fn", {}, "text", "Example Registrar LLC"]]]}
  ]
})";

// A redirect answer. Made outside the handlers' co_await expressions: GCC 12 cannot compile a
// braced list of headers inside one.
std::string Redirect(int status, const std::string& location) {
    return Answer(status, "Redirect", "", {{"Location", location}});
}

// The look-ups go to a redirect service that sends each one on to the registry, as the public
// RDAP redirect service does; the registry gives the answer each test sets.
class DomainProbeTest : public ::testing::Test {
protected:
    void RegistryAnswers(std::string answer) {
        const std::lock_guard lock(mutex_);
        answer_ = std::move(answer);
    }

    ProbeResult Check(const OndrelMonitor& monitor, core::CancelToken cancel = {}) {
        return runtime_.RunSync(probe_.CheckAsync(monitor, Now, std::move(cancel)));
    }

    awaitable<void> ServeRegistry(ServerExchange& exchange) {
        std::string answer;
        {
            const std::lock_guard lock(mutex_);
            answer = answer_;
        }
        if (answer.empty()) {
            co_await exchange.WaitForCloseAsync();
        } else {
            co_await exchange.WriteAsync(answer);
        }
    }

    awaitable<void> ServeRedirect(ServerExchange& exchange) {
        co_await exchange.WriteAsync(Redirect(302, registry_.Url("/rdap" + exchange.Request().Target)));
    }

    core::Runtime runtime_;
    std::mutex mutex_;
    std::string answer_ = Answer(200, "OK", Record, {{"Content-Type", "application/rdap+json"}});
    TestHttpServer registry_{[this](ServerExchange& exchange) { return ServeRegistry(exchange); }};
    TestHttpServer redirector_{[this](ServerExchange& exchange) { return ServeRedirect(exchange); }};
    core::http::HttpClient client_;
    DomainProbe probe_{client_, redirector_.Url("/domain/")};
};

TEST_F(DomainProbeTest, FollowsTheRedirectServiceToTheRegistryAndReadsTheExpiry) {
    const ProbeResult result = Check(DomainMonitor());

    EXPECT_TRUE(result.Up);
    EXPECT_FALSE(result.Failed);
    EXPECT_EQ(result.Summary, "Expires in 27 days, on 2026-03-01. Registered with Example Registrar LLC.");
    EXPECT_EQ(result.DaysLeft, 27);
    EXPECT_EQ(DetailsOf(result), (std::vector<CheckDetail>{{"Expires", "2026-03-01, in 27 days"},
                                                          {"Registrar", "Example Registrar LLC"},
                                                          {"Status", "client transfer prohibited, active"}}));
    EXPECT_FALSE(result.ResponseMs.has_value());
    EXPECT_FALSE(result.Error.has_value());

    ASSERT_EQ(registry_.Requests().size(), 1U);
    EXPECT_EQ(registry_.Requests()[0].Target, "/rdap/domain/example.com");
    EXPECT_EQ(registry_.Requests()[0].Headers.Get("User-Agent"), "Wrenhold-Ondrel/1.0");
    EXPECT_EQ(redirector_.Requests()[0].Headers.Get("User-Agent"), "Wrenhold-Ondrel/1.0");
}

TEST_F(DomainProbeTest, ARecordWithoutRegistrarOrStatusHasOnlyTheExpiry) {
    RegistryAnswers(Answer(200, "OK", R"({"events": [{"eventAction": "expiration", "eventDate": "2026-02-02T12:00:00"}]})"));

    const ProbeResult result = Check(DomainMonitor());

    EXPECT_TRUE(result.Up);
    EXPECT_EQ(result.Summary, "Expires tomorrow, on 2026-02-02.");
    EXPECT_EQ(result.DaysLeft, 1);
    EXPECT_EQ(DetailsOf(result), (std::vector<CheckDetail>{{"Expires", "2026-02-02, tomorrow"}}));
}

TEST_F(DomainProbeTest, ADomainBeyondAsciiIsSentPercentEncoded) {
    (void)Check(DomainMonitor("bücher.example"));

    ASSERT_EQ(redirector_.Requests().size(), 1U);
    EXPECT_EQ(redirector_.Requests()[0].Target, "/domain/b%C3%BCcher.example");
}

// A record whose registrar's name is beyond ASCII, in the bytes of one charset or another.
std::string RecordNaming(std::string_view registrar) {
    return R"({"events": [{"eventAction": "expiration", "eventDate": "2026-03-01T04:00:00Z"}], "entities": [)"
           R"({"roles": ["registrar"], "handle": ")" +
           std::string(registrar) + R"("}]})";
}

// The same text in UTF-16, least significant byte first; only for text in ASCII and Latin-1.
std::string Utf16Le(std::string_view latin1) {
    std::string bytes;
    for (const char c : latin1) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

struct CharsetCase {
    const char* Name;
    std::string ContentType;
    std::string Body;
    std::string Registrar;  // in UTF-8
};

void PrintTo(const CharsetCase& c, std::ostream* out) { *out << c.Name; }

class DomainCharsetTest : public DomainProbeTest, public ::testing::WithParamInterface<CharsetCase> {};

TEST_P(DomainCharsetTest, TheRecordIsReadInTheCharsetTheAnswerNames) {
    const CharsetCase& c = GetParam();
    RegistryAnswers(Answer(200, "OK", c.Body, {{"Content-Type", c.ContentType}}));

    const ProbeResult result = Check(DomainMonitor());

    EXPECT_TRUE(result.Up) << result.Summary;
    EXPECT_EQ(result.Summary, "Expires in 27 days, on 2026-03-01. Registered with " + c.Registrar + ".");
}

INSTANTIATE_TEST_SUITE_P(
    Charsets, DomainCharsetTest,
    ::testing::Values(
        CharsetCase{"Latin1", "application/rdap+json; charset=ISO-8859-1", RecordNaming("Soci\xE9t\xE9 d'Enregistrement"),
                    "Soci\xC3\xA9t\xC3\xA9 d'Enregistrement"},
        CharsetCase{"QuotedAndInAnyCase", "application/rdap+json;CharSet=\"iso-8859-1\"", RecordNaming("Gr\xFCn GmbH"),
                    "Gr\xC3\xBCn GmbH"},
        CharsetCase{"Windows1252", "application/rdap+json; charset=windows-1252", RecordNaming("Registrar \x80 Ltd"),
                    "Registrar \xE2\x82\xAC Ltd"},
        CharsetCase{"Utf16", "application/rdap+json; charset=utf-16le", Utf16Le(RecordNaming("Gr\xFCn GmbH")),
                    "Gr\xC3\xBCn GmbH"},
        CharsetCase{"Utf8Named", "application/rdap+json; charset=utf-8", RecordNaming("Gr\xC3\xBCn GmbH"),
                    "Gr\xC3\xBCn GmbH"},
        CharsetCase{"Utf8WhenNoneIsNamed", "application/rdap+json", RecordNaming("Gr\xC3\xBCn GmbH"),
                    "Gr\xC3\xBCn GmbH"}),
    [](const auto& param) { return std::string(param.param.Name); });

struct AnswerCase {
    const char* Name;
    std::string Answer;
    std::string Summary;
    std::string Error;
};

void PrintTo(const AnswerCase& c, std::ostream* out) { *out << c.Name; }

class DomainAnswerTest : public DomainProbeTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(DomainAnswerTest, AnAnswerWithoutExpiryFailsTheCheck) {
    RegistryAnswers(GetParam().Answer);

    const ProbeResult result = Check(DomainMonitor());

    EXPECT_FALSE(result.Up);
    EXPECT_TRUE(result.Failed);
    EXPECT_EQ(result.Summary, GetParam().Summary);
    EXPECT_EQ(result.Error, GetParam().Error);
    EXPECT_FALSE(result.DaysLeft.has_value());
    EXPECT_FALSE(result.Details.has_value());
    EXPECT_FALSE(result.ResponseMs.has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, DomainAnswerTest,
    ::testing::Values(
        AnswerCase{"NotFound", Answer(404, "Not Found", R"({"errorCode": 404})"),
                   "RDAP has no record for example.com. Its registry may not publish RDAP, or the domain is not "
                   "registered.",
                   "No RDAP record."},
        AnswerCase{"ServerError", Answer(503, "Service Unavailable", "busy"),
                   "RDAP answered 503 for example.com, so its expiry could not be read.", "RDAP answered 503."},
        AnswerCase{"HtmlAtOk", Answer(200, "OK", "<html><body>Rate limited</body></html>", {{"Content-Type", "text/html"}}),
                   "The RDAP record for example.com could not be read.", "The RDAP record is not valid JSON."},
        AnswerCase{"UnknownCharset",
                   Answer(200, "OK", Record, {{"Content-Type", "application/rdap+json; charset=x-no-such-charset"}}),
                   "The RDAP record for example.com could not be read. The charset \"x-no-such-charset\" is not one "
                   "this program can read.",
                   "The charset \"x-no-such-charset\" is not one this program can read."},
        AnswerCase{"Latin1NamedAsUtf8",
                   Answer(200, "OK", RecordNaming("Gr\xFCn GmbH"), {{"Content-Type", "application/rdap+json; charset=utf-8"}}),
                   "The RDAP record for example.com could not be read.", "The RDAP record is not valid JSON."},
        AnswerCase{"JsonWithComments", Answer(200, "OK", "{ // lenient\n \"events\": [] }"),
                   "The RDAP record for example.com could not be read.", "The RDAP record is not valid JSON."},
        AnswerCase{"MissingEvents", Answer(200, "OK", R"({"ldhName": "example.com", "status": ["active"]})"),
                   "The RDAP record for example.com gives no expiry date.", "No expiry in RDAP."},
        AnswerCase{"ExpirationWithoutDate",
                   Answer(200, "OK", R"({"events": [{"eventAction": "expiration", "eventDate": "soon"}]})"),
                   "The RDAP record for example.com gives no expiry date.", "No expiry in RDAP."},
        AnswerCase{"RecordBeyondTheBound", Answer(200, "OK", std::string(DomainProbe::MaxRecordBytes + 1, ' ')),
                   "RDAP could not be reached, so the expiry of example.com could not be read. The server sent an "
                   "answer larger than 4 MB, more than this request ever takes. Check the address it is reached at.",
                   "The server sent an answer larger than 4 MB, more than this request ever takes. Check the address "
                   "it is reached at."}),
    [](const auto& param) { return std::string(param.param.Name); });

TEST(DomainProbeRedirectTest, ARelativeLocationIsResolvedAgainstTheAddressThatGaveIt) {
    core::Runtime runtime;
    TestHttpServer server([](ServerExchange& exchange) -> awaitable<void> {
        if (exchange.Request().Target.starts_with("/domain/")) {
            co_await exchange.WriteAsync(Redirect(301, "../registry/example.com"));
        } else {
            co_await exchange.WriteAsync(Answer(200, "OK", Record));
        }
    });
    core::http::HttpClient client;
    DomainProbe probe(client, server.Url("/domain/"));

    const ProbeResult result = runtime.RunSync(probe.CheckAsync(DomainMonitor(), Now, {}));

    EXPECT_TRUE(result.Up) << result.Summary;
    ASSERT_EQ(server.Requests().size(), 2U);
    EXPECT_EQ(server.Requests()[1].Target, "/registry/example.com");
}

// A redirect is followed ten times at most, and only to an http or https address: past that, or to
// any other address, the redirect is the answer.
TEST(DomainProbeRedirectTest, ARedirectPastTheTenthOrToAnythingButHttpIsTheAnswer) {
    const struct {
        const char* Name;
        const char* Location;
        std::size_t Requests;
    } cases[] = {
        {"after ten redirects the eleventh", "/domain/example.com", 11},
        {"a redirect to a file", "file:///etc/passwd", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        core::Runtime runtime;
        const std::string location = c.Location;
        TestHttpServer server([&location](ServerExchange& exchange) -> awaitable<void> {
            co_await exchange.WriteAsync(Redirect(302, location));
        });
        core::http::HttpClient client;
        DomainProbe probe(client, server.Url("/domain/"));

        const ProbeResult result = runtime.RunSync(probe.CheckAsync(DomainMonitor(), Now, {}));

        EXPECT_TRUE(result.Failed);
        EXPECT_EQ(result.Summary, "RDAP answered 302 for example.com, so its expiry could not be read.");
        EXPECT_EQ(server.Requests().size(), c.Requests);
    }
}

TEST(DomainProbeReachTest, AServerThatCannotBeReachedFailsTheCheckWithTheReason) {
    core::Runtime runtime;
    std::string base;
    {
        TestHttpServer gone([](ServerExchange&) -> awaitable<void> { co_return; });
        base = gone.Url("/domain/");
    }
    core::http::HttpClient client;
    DomainProbe probe(client, base);

    const ProbeResult result = runtime.RunSync(probe.CheckAsync(DomainMonitor(), Now, {}));

    EXPECT_FALSE(result.Up);
    EXPECT_TRUE(result.Failed);
    const std::string prefix = "RDAP could not be reached, so the expiry of example.com could not be read. ";
    ASSERT_TRUE(result.Summary.starts_with(prefix)) << result.Summary;
    ASSERT_TRUE(result.Error.has_value());
    EXPECT_EQ(result.Summary.substr(prefix.size()), *result.Error);
    EXPECT_TRUE(result.Error->ends_with(".") && !result.Error->ends_with("..")) << *result.Error;
}

// RDAP servers are checked strictly by the client given: a registry whose certificate does not lead
// to a trusted root is not reached.
TEST(DomainProbeReachTest, OnlyCertificatesWithoutProblemsAreAccepted) {
    core::Runtime runtime;
    const TrustedTestRoot root;
    const LeafSpec leaf{.CommonName = "localhost", .DnsNames = {"localhost"}, .IpAddresses = {"127.0.0.1"}};
    const auto serve = [](ServerExchange& exchange) -> awaitable<void> {
        co_await exchange.WriteAsync(Answer(200, "OK", Record));
    };
    const TestCertificateAuthority stranger;
    TestHttpServer trusted(serve, root.Authority().Issue(leaf));
    TestHttpServer untrusted(serve, stranger.Issue(leaf));

    core::http::HttpClientOptions strict;
    strict.CaFile = root.CaFile();
    core::http::HttpClient client(std::move(strict));
    DomainProbe good(client, trusted.Url("/domain/"));
    DomainProbe bad(client, untrusted.Url("/domain/"));

    EXPECT_TRUE(runtime.RunSync(good.CheckAsync(DomainMonitor(), Now, {})).Up);
    const ProbeResult refused = runtime.RunSync(bad.CheckAsync(DomainMonitor(), Now, {}));
    EXPECT_TRUE(refused.Failed);
    EXPECT_TRUE(refused.Summary.starts_with("RDAP could not be reached, so the expiry of example.com could not be read. "))
        << refused.Summary;
}

TEST_F(DomainProbeTest, TheCallersCancellationPassesOn) {
    RegistryAnswers("");  // the registry never answers
    core::CancelSource caller;
    caller.CancelAfter(300ms);

    try {
        (void)Check(DomainMonitor(), caller.Token());
        ADD_FAILURE() << "the check ended without the cancellation";
    } catch (const core::OperationCanceledException& e) {
        EXPECT_TRUE(e.Token() == caller.Token());
    }
}

}  // namespace
}  // namespace wrenhold::ondrel
