#include <gtest/gtest.h>

#include "core/runtime/Runtime.h"
#include "engine/probes/blacklist/BlacklistKeys.h"
#include "engine/probes/blacklist/BlacklistProbe.h"
#include "engine/probes/dns/DnsResolver.h"
#include "engine/probes/dns/FakeDnsServer.h"
#include "support/MemorySecretStore.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wrenhold::ondrel::test {
namespace {

using monitor::HealthState;
using monitor::alerts::AlertFinding;
using monitor::alerts::AlertRule;
using testing::DnsBytes;
using testing::FakeDnsServer;
using testing::FakeRecord;
using namespace std::chrono_literals;

constexpr std::uint16_t A = 1;
constexpr std::uint16_t Mx = 15;
constexpr std::uint16_t Txt = 16;
constexpr std::uint16_t Aaaa = 28;
constexpr std::uint16_t Answer = 0x8180;
constexpr std::uint16_t NoSuchName = 0x8183;
constexpr std::uint16_t ServerFailure = 0x8182;

// The key kept for Spamhaus: it must reach the lists in the names asked, and no text of a result.
constexpr std::string_view SpamhausKey = "k3yOfSpamhaus42";

// The name and type of a query's one question.
struct Question {
    std::string Name;
    std::uint16_t Type = 0;
};

Question QuestionOf(const DnsBytes& query) {
    Question question;
    std::size_t at = 12;
    while (query.at(at) != 0) {
        if (!question.Name.empty()) question.Name += '.';
        question.Name.append(query.begin() + static_cast<std::ptrdiff_t>(at) + 1,
                             query.begin() + static_cast<std::ptrdiff_t>(at) + 1 + query.at(at));
        at += query.at(at) + 1u;
    }
    question.Type = static_cast<std::uint16_t>(query.at(at + 1) << 8 | query.at(at + 2));
    return question;
}

FakeRecord Address(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    return {.Type = A, .Ttl = 300, .Data = {a, b, c, d}};
}

FakeRecord Text(std::string_view text) {
    FakeRecord record{.Type = Txt, .Ttl = 300, .Data = {}};
    do {
        const std::string_view piece = text.substr(0, 255);
        record.Data.push_back(static_cast<std::uint8_t>(piece.size()));
        record.Data.insert(record.Data.end(), piece.begin(), piece.end());
        text.remove_prefix(piece.size());
    } while (!text.empty());
    return record;
}

FakeRecord Exchange(std::uint16_t preference, std::string_view host) {
    FakeRecord record{.Type = Mx, .Ttl = 300, .Data = {static_cast<std::uint8_t>(preference >> 8),
                                                       static_cast<std::uint8_t>(preference & 0xFF)}};
    while (!host.empty()) {
        const std::string_view label = host.substr(0, host.find('.'));
        record.Data.push_back(static_cast<std::uint8_t>(label.size()));
        record.Data.insert(record.Data.end(), label.begin(), label.end());
        host.remove_prefix(std::min(host.size(), label.size() + 1));
    }
    record.Data.push_back(0);
    return record;
}

// What the fake resolver says to one question; silent says nothing at all.
struct Reply {
    std::vector<FakeRecord> Records{};
    std::uint16_t Flags = Answer;
    bool Silent = false;
};

const std::string LongReason = "Listed for sending spam. " + std::string(300, 'x');

// The lists and domains of the tests, each behaving as its name says. A list is tested with
// 1.0.0.127 (addresses) or invalid (domains) in front of its zone.
Reply Answers(const Question& question) {
    const std::string& name = question.Name;
    const auto under = [&name](std::string_view zone) { return name.ends_with("." + std::string(zone)); };
    const bool test = name.starts_with("1.0.0.127.") || name.starts_with("invalid.");
    const Reply none{.Records = {}, .Flags = NoSuchName};

    if (under("listed.test")) {
        if (test) return none;
        if (question.Type == Txt) return {.Records = {Text(LongReason)}};
        return {.Records = {Address(127, 0, 0, 2), Address(127, 0, 0, 4)}};
    }
    if (under("clean.test")) return none;
    if (under("erring.test")) return {.Records = {}, .Flags = ServerFailure};
    if (under("refusing.test")) return {.Records = {Address(127, 255, 255, 254)}};
    if (under("wildcard.test")) return {.Records = {Address(127, 0, 0, 2)}};
    if (under("odd.test")) return test ? none : Reply{.Records = {Address(10, 0, 0, 1)}};
    if (under("silent.test")) return {.Silent = true};
    if (under("flaky.test")) return test ? none : Reply{.Silent = true};
    if (under("zen.spamhaus.org")) return {.Records = {Address(127, 255, 255, 254)}};
    if (under("zen.dq.spamhaus.net")) {
        if (test) return none;
        // A list that repeats the name asked, key and all, in its reason.
        if (question.Type == Txt) return {.Records = {Text("See https://lists.test/query/" + name)}};
        return {.Records = {Address(127, 0, 0, 3)}};
    }
    if (under("bl.spamcop.net")) {
        if (test) return none;
        if (question.Type == Txt) return {.Records = {Text("Blocked - see https://www.spamcop.net/bl.shtml")}};
        return {.Records = {Address(127, 0, 0, 2)}};
    }

    if (name == "example.test" && question.Type == Mx)
        return {.Records = {Exchange(20, "mx2.example.test"), Exchange(30, "mx3.example.test"),
                            Exchange(10, "mx1.example.test")}};
    if (name == "example.test" && question.Type == Txt) return {.Records = {Text("v=spf1 mx -all")}};
    if (name == "mx1.example.test" && question.Type == A) return {.Records = {Address(192, 0, 2, 10)}};
    if (name == "mx3.example.test" && question.Type == Aaaa)
        return {.Records = {{.Type = Aaaa, .Ttl = 300, .Data = DnsBytes(16, 1)}}};
    if (name == "_dmarc.example.test") return {.Records = {Text("v=DMARC1; p=reject")}};
    if (name == "s1._domainkey.example.test") return {.Records = {Text("v=DKIM1; p=abc")}};
    if (name == "fine.test" && question.Type == Mx) return {.Records = {Exchange(10, "mx.fine.test")}};
    if (name == "fine.test" && question.Type == Txt) return {.Records = {Text("v=spf1 mx -all")}};
    if (name == "mx.fine.test" && question.Type == A) return {.Records = {Address(192, 0, 2, 20)}};
    if (name == "_dmarc.fine.test") return {.Records = {Text("v=DMARC1; p=none")}};
    if (name == "broken.test" || name.ends_with(".broken.test")) return {.Records = {}, .Flags = ServerFailure};
    return none;
}

std::vector<DnsBytes> Respond(const DnsBytes& query) {
    const Reply reply = Answers(QuestionOf(query));
    if (reply.Silent) return {};
    return {testing::ReplyTo(query, reply.Records, reply.Flags)};
}

class BlacklistProbeTest : public ::testing::Test {
protected:
    OndrelMonitor Monitor(std::string address, std::vector<std::string> lists) const {
        OndrelMonitor monitor{.Name = "Mail", .Kind = OndrelKind::Blacklist, .Address = std::move(address)};
        monitor.Resolver = server_.Resolver();
        monitor.Lists = std::move(lists);
        return monitor;
    }

    ProbeResult Check(const OndrelMonitor& monitor) { return runtime_.RunSync(probe_.CheckAsync(monitor, now_, {})); }

    // The questions the fake was asked, by name.
    std::vector<std::string> Asked() const {
        std::vector<std::string> names;
        for (const DnsBytes& query : server_.UdpQuestions()) names.push_back(QuestionOf(query).Name);
        return names;
    }

    static std::vector<CheckDetail> DetailsOf(const ProbeResult& result) {
        return result.Details ? result.Details->Items() : std::vector<CheckDetail>{};
    }

    static std::vector<AlertFinding> FindingsOf(const ProbeResult& result) {
        return result.Findings ? result.Findings->Items() : std::vector<AlertFinding>{};
    }

    // Every text of the result that a person or a log may see.
    static std::string AllText(const ProbeResult& result) {
        std::string all = result.Summary + "\n" + result.Error.value_or("");
        for (const CheckDetail& detail : DetailsOf(result))
            all += "\n" + detail.Name.value_or("") + ": " + detail.Value.value_or("");
        for (const AlertFinding& finding : FindingsOf(result)) all += "\n" + finding.Message;
        return all;
    }

    core::Runtime runtime_;
    FakeDnsServer server_{Respond};
    wrenhold::testing::MemorySecretStore store_;
    std::chrono::system_clock::time_point now_ = std::chrono::sys_days{2026y / 12 / 17} + 9h;
    std::optional<std::string> systemResolver_;
    BlacklistProbe probe_{&store_, [this] { return now_; }, &DnsResolver::QueryAsync, [this] { return systemResolver_; }};
};

TEST_F(BlacklistProbeTest, AsksEveryListAboutAnAddressAndWordsWhatEachSaid) {
    const std::string r = server_.Resolver();
    const ProbeResult result = Check(Monitor("192.0.2.1", {"listed.test", "clean.test", "erring.test", "refusing.test",
                                                           "wildcard.test", "odd.test", "silent.test", "flaky.test"}));

    const std::string entry = "192.0.2.1 as 127.0.0.2, 127.0.0.4: " + LongReason.substr(0, 200);
    EXPECT_EQ(DetailsOf(result),
              (std::vector<CheckDetail>{
                  {"Resolver", r},
                  {"listed.test", "listed: " + entry},
                  {"clean.test", "not listed"},
                  {"erring.test", "did not answer: the resolver " + r + " gave no usable answer: the resolver failed."},
                  {"refusing.test", "refused the query"},
                  {"wildcard.test",
                   "left out: it lists 127.0.0.1, which no list should, so it answers for everything"},
                  {"odd.test",
                   "192.0.2.1 answered 10.0.0.1, which is not a listing; the resolver may answer for names that do "
                   "not exist"},
                  {"silent.test", "did not answer: the resolver " + r + " did not answer within 3 seconds."},
                  {"flaky.test", "did not answer"},
              }));
    const std::string listed = "Listed on listed.test (" + entry + ").";
    EXPECT_EQ(FindingsOf(result), (std::vector<AlertFinding>{{AlertRule::Blacklisted, HealthState::Critical, listed}}));
    EXPECT_EQ(result.Summary, "192.0.2.1: " + listed +
                                  " refusing.test refused the query, as it does through a public resolver; use a "
                                  "resolver of your own.");
    EXPECT_TRUE(result.Up);
    EXPECT_FALSE(result.Failed);
    EXPECT_FALSE(result.Degraded);
    EXPECT_EQ(result.Error, std::nullopt);
    EXPECT_EQ(result.ResponseMs, std::nullopt);

    // The listed target's reason is asked once it is listed; the address is asked in reverse.
    const std::vector<std::string> asked = Asked();
    EXPECT_EQ(std::ranges::count(asked, "1.2.0.192.listed.test"), 2);
    EXPECT_EQ(std::ranges::count(asked, "1.0.0.127.listed.test"), 1);
    EXPECT_EQ(std::ranges::count(asked, "1.2.0.192.wildcard.test"), 0);
}

TEST_F(BlacklistProbeTest, CountsTheListsThatAnswered) {
    const ProbeResult result = Check(Monitor("192.0.2.1", {"clean.test", "odd.test", "refusing.test", "flaky.test"}));
    EXPECT_EQ(result.Summary, "192.0.2.1 is on none of the 2 lists that answered. refusing.test refused the query, as "
                              "it does through a public resolver; use a resolver of your own.");
    EXPECT_EQ(FindingsOf(result), std::vector<AlertFinding>{});
    EXPECT_FALSE(result.Degraded);
}

TEST_F(BlacklistProbeTest, IsFailedWhenNoListCanBeHeard) {
    const std::string r = "127.0.0.1:" + std::to_string(testing::ClosedUdpPort());
    OndrelMonitor monitor = Monitor("192.0.2.1", {"clean.test", "listed.test"});
    monitor.Resolver = r;
    const ProbeResult result = Check(monitor);

    const std::string words = "did not answer: the resolver " + r + " did not answer. Connection refused.";
    EXPECT_FALSE(result.Up);
    EXPECT_TRUE(result.Failed);
    EXPECT_EQ(result.Summary, "No list answered: the resolver " + r + " did not answer. Connection refused.");
    EXPECT_EQ(result.Error, "The resolver did not answer.");
    EXPECT_EQ(DetailsOf(result), (std::vector<CheckDetail>{{"clean.test", words}, {"listed.test", words}}));
    EXPECT_EQ(FindingsOf(result), std::vector<AlertFinding>{});
}

TEST_F(BlacklistProbeTest, IsDegradedWhenNoListGaveAnAnswerToGoBy) {
    const ProbeResult wildcard = Check(Monitor("192.0.2.1", {"wildcard.test"}));
    EXPECT_TRUE(wildcard.Up);
    EXPECT_TRUE(wildcard.Degraded);
    EXPECT_FALSE(wildcard.Failed);
    EXPECT_EQ(wildcard.Summary, "192.0.2.1 is on none of the 0 lists that answered. No list gave an answer to go by: "
                                "wildcard.test left out: it lists 127.0.0.1, which no list should, so it answers for "
                                "everything.");

    // Refused by the public zone; the key it takes is the advice.
    const ProbeResult refused = Check(Monitor("192.0.2.1", {"Spamhaus ZEN"}));
    EXPECT_TRUE(refused.Degraded);
    EXPECT_EQ(refused.Summary, "192.0.2.1 is on none of the 0 lists that answered. Spamhaus ZEN refused the query, as "
                               "it does through a public resolver; use a resolver of your own, or keep a key with "
                               "wrenhold ondrel blacklist key.");

    const ProbeResult both = Check(Monitor("192.0.2.1", {"refusing.test", "Spamhaus ZEN"}));
    EXPECT_EQ(both.Summary, "192.0.2.1 is on none of the 0 lists that answered. refusing.test, Spamhaus ZEN refused the "
                            "query, as they do through a public resolver; use a resolver of your own, or keep a key "
                            "with wrenhold ondrel blacklist key.");

    // A list that needs a key nobody kept is left out, not counted, and not clean.
    const ProbeResult keyless = Check(Monitor("192.0.2.1", {"Abusix Mail Intelligence"}));
    EXPECT_TRUE(keyless.Degraded);
    EXPECT_EQ(DetailsOf(keyless)[1].Value,
              "left out: it answers only with a key, kept with wrenhold ondrel blacklist key --list abusix");
    EXPECT_TRUE(keyless.Summary.starts_with("192.0.2.1 is on none of the 0 lists that answered. No list gave"))
        << keyless.Summary;
}

TEST_F(BlacklistProbeTest, AsksWithTheKeptKeyAndShowsItNowhere) {
    store_.Set(BlacklistKeys::Key("spamhaus"), SpamhausKey);
    const ProbeResult result = Check(Monitor("192.0.2.1", {"Spamhaus ZEN"}));

    const std::string zone = std::string(SpamhausKey) + ".zen.dq.spamhaus.net";
    const std::vector<std::string> asked = Asked();
    EXPECT_EQ(std::ranges::count(asked, "1.0.0.127." + zone), 1);
    EXPECT_EQ(std::ranges::count(asked, "1.2.0.192." + zone), 2);
    ASSERT_EQ(FindingsOf(result).size(), 1u);
    EXPECT_EQ(FindingsOf(result)[0].Message,
              "Listed on Spamhaus ZEN (192.0.2.1 as 127.0.0.3: See https://lists.test/query/1.2.0.192.(key)"
              ".zen.dq.spamhaus.net).");
    EXPECT_EQ(AllText(result).find(SpamhausKey), std::string::npos) << AllText(result);
}

TEST_F(BlacklistProbeTest, LeavesOutAListWhoseKeptKeyCanNotBeAsked) {
    const std::string key = "not one.label";
    store_.Set(BlacklistKeys::Key("spamhaus"), key);
    const ProbeResult result = Check(Monitor("192.0.2.1", {"Spamhaus ZEN", "clean.test"}));

    EXPECT_EQ(DetailsOf(result)[1],
              (CheckDetail{"Spamhaus ZEN", "left out: the key kept with wrenhold ondrel blacklist key --list spamhaus is "
                                           "not one DNS label of letters, digits and hyphens; keep the key again"}));
    EXPECT_EQ(result.Summary, "192.0.2.1 is on none of the 1 lists that answered.");
    for (const std::string& name : Asked()) EXPECT_EQ(name.find("label"), std::string::npos) << name;
    EXPECT_EQ(AllText(result).find(key), std::string::npos) << AllText(result);
}

TEST_F(BlacklistProbeTest, AsksAboutAnIpv6AddressInNibbleForm) {
    const ProbeResult result = Check(Monitor("2001:db8::1", {"listed.test"}));
    EXPECT_EQ(std::ranges::count(Asked(), "1.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.8.b.d.0.1.0.0.2.listed.test"),
              2);
    ASSERT_EQ(FindingsOf(result).size(), 1u);
    EXPECT_TRUE(FindingsOf(result)[0].Message.starts_with("Listed on listed.test (2001:db8::1 as 127.0.0.2, 127.0.0.4: "))
        << FindingsOf(result)[0].Message;
}

TEST_F(BlacklistProbeTest, ChecksADomainItsMailServersAndItsMailRecords) {
    OndrelMonitor monitor = Monitor("example.test", {"SpamCop", "clean.test"});
    monitor.DkimSelectors = std::vector<std::string>{"s1"};
    const ProbeResult result = Check(monitor);

    const std::string entry = "192.0.2.10 as 127.0.0.2: Blocked - see https://www.spamcop.net/bl.shtml";
    const std::string mx =
        "mx1.example.test (10), mx2.example.test (20), mx3.example.test (30), and mx2.example.test has no address.";
    EXPECT_EQ(DetailsOf(result),
              (std::vector<CheckDetail>{
                  {"Resolver", server_.Resolver()},
                  {"SpamCop", "listed: " + entry + ". Look it up and ask for removal at https://www.spamcop.net/bl.shtml"},
                  {"clean.test", "not listed"},
                  {"MX", mx},
                  {"SPF", "fine: v=spf1 mx -all"},
                  {"DMARC", "fine: v=DMARC1; p=reject"},
                  {"DKIM s1", "fine: A rsa key of 3 characters at s1._domainkey."},
              }));
    const std::string listed = "Listed on SpamCop (" + entry + ").";
    EXPECT_EQ(FindingsOf(result), (std::vector<AlertFinding>{{AlertRule::Blacklisted, HealthState::Critical, listed},
                                                             {AlertRule::MailRecords, HealthState::Warning, "MX: " + mx}}));
    EXPECT_EQ(result.Summary, "example.test and its mail servers at 192.0.2.10: " + listed + " MX: " + mx);
    // A server without an IPv4 address is asked for IPv6 ones too, which count as its address.
    EXPECT_EQ(std::ranges::count(Asked(), "mx2.example.test"), 2);
    EXPECT_EQ(std::ranges::count(Asked(), "mx3.example.test"), 2);
    EXPECT_EQ(std::ranges::count(Asked(), "10.2.0.192.bl.spamcop.net"), 2);
    EXPECT_EQ(std::ranges::count(Asked(), "example.test.clean.test"), 1);
}

TEST_F(BlacklistProbeTest, SaysWhenEveryMailRecordIsFine) {
    OndrelMonitor monitor = Monitor("fine.test", {"clean.test"});
    const ProbeResult result = Check(monitor);
    EXPECT_EQ(result.Summary,
              "fine.test and its mail servers at 192.0.2.20 is on none of the 1 lists that answered. MX, SPF, DMARC "
              "are fine.");
    EXPECT_EQ(DetailsOf(result),
              (std::vector<CheckDetail>{{"Resolver", server_.Resolver()},
                                        {"clean.test", "not listed"},
                                        {"MX", "fine: mx.fine.test (10)"},
                                        {"SPF", "fine: v=spf1 mx -all"},
                                        {"DMARC", "fine: v=DMARC1; p=none. Its policy is none, which only reports; "
                                                  "quarantine or reject protects the domain."}}));
    EXPECT_EQ(FindingsOf(result), std::vector<AlertFinding>{});

    monitor.MailRecords = false;
    const ProbeResult without = Check(monitor);
    EXPECT_EQ(without.Summary, "fine.test and its mail servers at 192.0.2.20 is on none of the 1 lists that answered.");
    EXPECT_EQ(DetailsOf(without).size(), 2u);
}

TEST_F(BlacklistProbeTest, WordsMailRecordsThatCanNotBeRead) {
    OndrelMonitor monitor = Monitor("broken.test", {"clean.test"});
    monitor.DkimSelectors = std::vector<std::string>{"s1"};
    const ProbeResult result = Check(monitor);

    const std::string problem = "the resolver " + server_.Resolver() + " gave no usable answer: the resolver failed.";
    const std::string bad = "MX: The MX records could not be read: " + problem + " SPF: The TXT records could not be read: " +
                            problem + " DMARC: The DMARC record could not be read: " + problem +
                            " DKIM s1: The DKIM key could not be read: " + problem;
    EXPECT_EQ(FindingsOf(result), (std::vector<AlertFinding>{{AlertRule::MailRecords, HealthState::Warning, bad}}));
    // No mail server: the subject is the domain alone.
    EXPECT_EQ(result.Summary, "broken.test is on none of the 1 lists that answered. " + bad);
}

TEST_F(BlacklistProbeTest, IsFailedWithoutAResolverAndAsksNothing) {
    OndrelMonitor monitor = Monitor("192.0.2.1", {"clean.test"});
    monitor.Resolver = std::nullopt;
    const ProbeResult result = Check(monitor);
    EXPECT_EQ(result, (ProbeResult{.Summary = "This computer has no DNS resolver set, so the lists can not be asked. "
                                              "Give the monitor a \"resolver\".",
                                   .Error = "No resolver.",
                                   .Failed = true}));
    EXPECT_TRUE(Asked().empty());

    // This computer's resolver stands in for the monitor's.
    systemResolver_ = server_.Resolver();
    EXPECT_EQ(Check(monitor).Summary, "192.0.2.1 is on none of the 1 lists that answered.");
}

TEST_F(BlacklistProbeTest, TestsEachListOnceADayPerResolver) {
    const auto tests = [this] { return std::ranges::count(Asked(), "1.0.0.127.clean.test"); };
    const OndrelMonitor monitor = Monitor("192.0.2.1", {"clean.test"});
    (void)Check(monitor);
    (void)Check(monitor);
    EXPECT_EQ(tests(), 1);
    now_ += 23h;
    (void)Check(monitor);
    EXPECT_EQ(tests(), 1);
    now_ += 1h;
    (void)Check(monitor);
    EXPECT_EQ(tests(), 2);
}

TEST_F(BlacklistProbeTest, TestsAgainAListThatWasNotHeard) {
    const auto tests = [this] { return std::ranges::count(Asked(), "1.0.0.127.erring.test"); };
    const OndrelMonitor monitor = Monitor("192.0.2.1", {"erring.test", "clean.test"});
    (void)Check(monitor);
    (void)Check(monitor);
    EXPECT_EQ(tests(), 2);
}

TEST(BlacklistProbeCut, KeepsTheFirst200CharactersOfTheTrimmedReason) {
    EXPECT_EQ(BlacklistProbe::Cut("  spam source \n"), "spam source");
    EXPECT_EQ(BlacklistProbe::Cut(std::string(200, 'x')), std::string(200, 'x'));
    EXPECT_EQ(BlacklistProbe::Cut(" " + std::string(201, 'x')), std::string(200, 'x'));
    // Characters, not bytes: a character beyond the basic plane counts two and is never split.
    EXPECT_EQ(BlacklistProbe::Cut(std::string(199, 'x') + "\xF0\x9F\x98\x80"), std::string(199, 'x'));
}

}  // namespace
}  // namespace wrenhold::ondrel::test
