#include "engine/project/OndrelProjectReader.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/text/Regex.h"
#include "core/text/Text.h"
#include "engine/project/MonitorRecordReading.h"
#include "engine/project/OndrelProject.h"
#include "monitor/MonitorProjectException.h"

// The keys every kind shares, read in a fixed order so that a record with several faults always
// reports the same one first. The kinds' own keys are read by the readers of
// MonitorRecordReading.h at their place in that order.
namespace wrenhold::ondrel {
namespace {

using reading::MonitorRecord;

constexpr std::array<std::pair<std::string_view, OndrelSecurity>, 4> SecurityWords{{
    {"auto", OndrelSecurity::Auto},
    {"tls", OndrelSecurity::Tls},
    {"starttls", OndrelSecurity::StartTls},
    {"none", OndrelSecurity::None},
}};

// The public resolver a dns monitor's problem text offers as an example.
constexpr std::string_view ExampleResolver = "1.1.1.1";

template <std::size_t N>
bool IsOneOf(const std::array<std::string_view, N>& words, std::string_view word) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

// The text as written, untrimmed, or nothing when it is blank: texts looked for in an answer keep
// their spaces.
std::optional<std::string> AsWrittenOrNone(const std::optional<std::string>& value) {
    return text::IsBlank(value) ? std::nullopt : value;
}

// Each step reads the record into the monitor under construction; later steps read what
// earlier ones stored.
class MonitorReading {
public:
    MonitorReading(const MonitorRecord& record, OndrelMonitor& monitor)
        : record_(record), file_(record.File), m_(monitor) {}

    void Read() {
        m_.Address = reading::ReadAddress(record_);
        ReadLimits();
        m_.Protocol = reading::ReadProtocol(record_);
        ReadSecurity();
        ReadPort();
        ReadSignInKeys();
        ReadWebAndDns();
        m_.Schedule = reading::ReadSchedule(record_);
        ReadHeartbeatKeys();
        reading::ReadHost(record_, m_);
        reading::ReadBlacklist(record_, m_);
        reading::ReadSnmp(record_, m_);
        reading::ReadAzure(record_, m_);
        reading::ReadAws(record_, m_);
        reading::ReadSftp(record_, m_);
        m_.TimeZone = reading::ReadTimeZone(record_);
        ReadToken();
        if (m_.Schedule) m_.Address = m_.Schedule->Words;
        m_.Group = text::TrimmedOrNone(file_.Group);
    }

private:
    bool Is(OndrelKind kind) const noexcept { return record_.Kind == kind; }

    void ReadLimits() {
        const bool blacklist = Is(OndrelKind::Blacklist);
        m_.TimeoutSeconds = file_.TimeoutSeconds.value_or(blacklist ? 60 : 30);
        if (m_.TimeoutSeconds < 1 || m_.TimeoutSeconds > 300)
            record_.Fail("timeoutSeconds for " + record_.Name + " must be from 1 to 300.");

        m_.IntervalSeconds = file_.IntervalSeconds.value_or(blacklist ? 3600 : 0);
        if (blacklist && m_.IntervalSeconds < 300)
            record_.Fail("intervalSeconds for " + record_.Name +
                         " must be at least 300, as the lists limit how often they are asked. An hour, the default, "
                         "is plenty.");
        if (m_.IntervalSeconds != 0 && (m_.IntervalSeconds < 10 || m_.IntervalSeconds > 86400))
            record_.Fail("intervalSeconds for " + record_.Name +
                         " must be from 10 to 86400, a day, or left out for the project's.");

        m_.SlowMs = file_.SlowMs.value_or(2000);
        if (m_.SlowMs < 0) record_.Fail("slowMs for " + record_.Name + " must be 0, for never, or more.");
    }

    void ReadSecurity() {
        const std::string word = text::ToLower(text::Trim(file_.Security.value_or("auto")));
        const auto found = std::find_if(SecurityWords.begin(), SecurityWords.end(),
                                        [&](const auto& entry) { return entry.first == word; });
        if (found == SecurityWords.end())
            record_.Fail("security for " + record_.Name + " must be auto, tls, startTls or none.");
        m_.Security = found->second;
        if (file_.Security && !record_.IsAny({OndrelKind::Mail, OndrelKind::Ftp}))
            record_.FailNamed(" has \"security\", which is only for a mail or ftp monitor.");
        if (m_.Protocol == "sftp" && m_.Security != OndrelSecurity::Auto)
            record_.FailNamed(" speaks sftp, which is always secured by SSH, so it takes no \"security\".");
    }

    void ReadPort() {
        if (file_.Port)
            m_.Port = *file_.Port;
        else if (Is(OndrelKind::Certificate))
            m_.Port = 443;
        else if (Is(OndrelKind::Snmp))
            m_.Port = 161;
        else
            m_.Port = OndrelMonitor::DefaultPort(m_.Protocol, m_.Security);

        const bool tested = record_.IsAny(
            {OndrelKind::Certificate, OndrelKind::Port, OndrelKind::Mail, OndrelKind::Ftp, OndrelKind::Snmp});
        if (tested && (m_.Port < 1 || m_.Port > 65535)) record_.FailNamed(" needs a \"port\" from 1 to 65535.");
    }

    void ReadSignInKeys() {
        m_.User = text::TrimmedOrNone(file_.User);
        if (m_.User && !record_.IsAny({OndrelKind::Url, OndrelKind::Mail, OndrelKind::Ftp, OndrelKind::Snmp}))
            record_.FailNamed(
                " has a \"user\", which is only for a url, mail, ftp or snmp monitor. The password is never kept in a "
                "project file.");

        m_.To = text::TrimmedOrNone(file_.To);
        if (m_.To &&
            (m_.Protocol != "smtp" || m_.To->find('@') == std::string::npos || m_.To->find(' ') != std::string::npos))
            record_.FailNamed(" has \"to\", which is an email address for a mail monitor over smtp.");

        m_.Path = text::TrimmedOrNone(file_.Path);
        if (m_.Path && !Is(OndrelKind::Ftp))
            record_.FailNamed(" has \"path\", which is the folder an ftp monitor lists.");

        m_.TrustCertificate = file_.TrustCertificate.value_or(false);
        if (m_.TrustCertificate && !record_.IsAny({OndrelKind::Url, OndrelKind::Mail, OndrelKind::Ftp}))
            record_.FailNamed(" has \"trustCertificate\", which is only for a url, mail or ftp monitor.");
    }

    void ReadWebAndDns() {
        m_.Status = file_.Status;
        if (m_.Status && (*m_.Status < 100 || *m_.Status > 599))
            record_.Fail("status for " + record_.Name +
                         " must be a status code from 100 to 599, or left out for any 2xx.");
        m_.Keyword = AsWrittenOrNone(file_.Keyword);
        m_.KeywordAbsent = file_.KeywordAbsent.value_or(false);
        m_.FollowRedirects = file_.FollowRedirects.value_or(true);

        m_.Method = text::ToUpper(text::Trim(file_.Method.value_or("GET")));
        if (!IsOneOf(OndrelMonitor::Methods, m_.Method))
            record_.Fail("method for " + record_.Name + " must be GET, HEAD or POST.");

        m_.Count = file_.Count.value_or(4);
        if (m_.Count < 1 || m_.Count > 10) record_.Fail("count for " + record_.Name + " must be from 1 to 10.");
        m_.Expect = AsWrittenOrNone(file_.Expect);

        m_.RecordType = text::ToUpper(text::Trim(file_.RecordType.value_or("A")));
        if (!IsOneOf(OndrelMonitor::RecordTypes, m_.RecordType))
            record_.Fail("recordType for " + record_.Name + " must be A, AAAA, CNAME, MX, NS or TXT.");
        m_.Expected = text::TrimmedOrNone(file_.Expected);

        m_.Resolver = text::TrimmedOrNone(file_.Resolver);
        if (Is(OndrelKind::Dns) && !m_.Resolver && m_.RecordType != "A" && m_.RecordType != "AAAA")
            record_.FailNamed(" looks up a " + m_.RecordType +
                              " record, so it needs a \"resolver\" to ask, such as 10.0.0.2 or " +
                              std::string(ExampleResolver) + ".");

        m_.WarningDays = file_.WarningDays.value_or(30);
        m_.CriticalDays = file_.CriticalDays.value_or(7);
        if (m_.CriticalDays < 1 || m_.WarningDays <= m_.CriticalDays)
            record_.Fail("warningDays for " + record_.Name +
                         " must be more than criticalDays, and criticalDays 1 or more.");
    }

    void ReadHeartbeatKeys() {
        m_.GraceMinutes = file_.GraceMinutes.value_or(Is(OndrelKind::Host) ? 3 : 10);
        if (m_.GraceMinutes < 0 || m_.GraceMinutes > 10080)
            record_.Fail("graceMinutes for " + record_.Name + " must be from 0 to 10080, a week.");
        if ((file_.TimeZone || file_.Token) && !Is(OndrelKind::Heartbeat))
            record_.FailNamed(" has \"timeZone\" or \"token\", which are for a heartbeat.");
        if (file_.GraceMinutes && !record_.IsAny({OndrelKind::Heartbeat, OndrelKind::Host}))
            record_.FailNamed(" has \"graceMinutes\", which is for a heartbeat or a host.");
    }

    void ReadToken() {
        m_.Token = text::TrimmedOrNone(file_.Token);
        if (Is(OndrelKind::Heartbeat) && (!m_.Token || !OndrelMonitor::TokenPattern().IsWholeMatch(*m_.Token)))
            record_.FailNamed(
                " needs a \"token\" of 8 to 64 letters, digits, dashes or underscores, which its address carries. "
                "Make one with: wrenhold ondrel heartbeat token");
    }

    const MonitorRecord& record_;
    const OndrelProjectMonitor& file_;
    OndrelMonitor& m_;
};

}  // namespace

OndrelMonitor OndrelProjectReader::ReadMonitor(const OndrelProjectMonitor& record, const std::string& path) {
    OndrelMonitor monitor;
    ReadMonitor(record, path, monitor);
    return monitor;
}

void OndrelProjectReader::ReadMonitor(const OndrelProjectMonitor& record, const std::string& path,
                                      OndrelMonitor& into) {
    if (text::IsBlank(record.Name))
        throw monitor::MonitorProjectException(path, "each monitor needs a \"name\".", 0, 0);
    std::string name(text::Trim(*record.Name));

    const std::optional<OndrelKind> kind = OndrelProject::ParseKind(record.Kind);
    if (!kind)
        throw monitor::MonitorProjectException(
            path,
            "kind for " + name +
                " must be url, certificate, domain, ping, port, dns, mail, ftp, heartbeat, host, blacklist, snmp, "
                "azure or aws.",
            0, 0);

    into.Name = std::move(name);
    into.Kind = *kind;
    MonitorReading(MonitorRecord{record, *kind, into.Name, path}, into).Read();
}

}  // namespace wrenhold::ondrel
