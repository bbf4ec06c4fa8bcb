#include "engine/probes/dns/DnsProbe.h"

#include "core/runtime/OperationCanceledException.h"
#include "core/text/Text.h"
#include "engine/probes/dns/DnsEndpoint.h"
#include "engine/probes/dns/DnsMessage.h"
#include "engine/probes/dns/DnsResolver.h"
#include "engine/probes/net/HostLookup.h"
#include "engine/probes/url/UrlProbe.h"
#include "engine/project/OndrelCheck.h"
#include "engine/project/OndrelException.h"

// GCC 12 reports false null dereferences in Asio's executors once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/error.hpp>
#include <boost/system/system_error.hpp>
#pragma GCC diagnostic pop

#include <fmt/format.h>

#include <algorithm>
#include <vector>

namespace wrenhold::ondrel {

namespace {

std::string_view WithoutFinalDots(std::string_view text) {
    while (!text.empty() && text.back() == '.') text.remove_suffix(1);
    return text;
}

bool HasType(const SharedList<DnsRecord>& records, DnsRecordType type) {
    return std::any_of(records.begin(), records.end(), [type](const DnsRecord& record) { return record.Type == type; });
}

// The data of the records of the type, by preference and then by data ignoring case.
std::string Listed(const std::vector<DnsRecord>& ofType) {
    std::vector<const DnsRecord*> sorted;
    for (const DnsRecord& record : ofType) sorted.push_back(&record);
    std::stable_sort(sorted.begin(), sorted.end(), [](const DnsRecord* a, const DnsRecord* b) {
        if (a->Priority != b->Priority) return a->Priority < b->Priority;
        return text::FoldCase(a->Data) < text::FoldCase(b->Data);
    });
    std::vector<std::string_view> data;
    for (const DnsRecord* record : sorted) data.push_back(record->Data);
    return fmt::format("{}", fmt::join(data, ", "));
}

// The records of other types, each as its type and data, or "no records".
std::string Others(const SharedList<DnsRecord>& records) {
    if (records.empty()) return "no records";
    std::vector<std::string> others;
    for (const DnsRecord& record : records) {
        others.push_back(DnsRecordTypeName(record.Type) + " " + record.Data);
    }
    return fmt::format("only {}", fmt::join(others, ", "));
}

SharedList<CheckDetail> Details(const SharedList<DnsRecord>& records) {
    std::vector<CheckDetail> details;
    for (const DnsRecord& record : records) {
        details.push_back(CheckDetail{
            .Name = DnsRecordTypeName(record.Type),
            .Value = record.Priority > 0 ? fmt::format("{} ({}), TTL {}", record.Data, record.Priority, record.Ttl)
                                         : fmt::format("{}, TTL {}", record.Data, record.Ttl),
        });
    }
    return details;
}

ProbeResult Judged(const OndrelMonitor& monitor, DnsRecordType type, const DnsProbe::Found& found, double ms) {
    const std::string typeName = DnsRecordTypeName(type);
    if (found.Problem) {
        return ProbeResult{
            .Summary = fmt::format("{} {}: {}", monitor.Address, typeName, *found.Problem),
            .ResponseMs = ms,
            .Error = *found.Problem,
        };
    }
    const std::string time = OndrelCheck::Milliseconds(ms);
    std::vector<DnsRecord> ofType;
    std::copy_if(found.Records.begin(), found.Records.end(), std::back_inserter(ofType),
                 [type](const DnsRecord& record) { return record.Type == type; });
    if (ofType.empty()) {
        return ProbeResult{
            .Summary = fmt::format("{} has no {} record, {}, in {}.", monitor.Address, typeName, Others(found.Records), time),
            .ResponseMs = ms,
            .Error = fmt::format("No {} record.", typeName),
            .Details = Details(found.Records),
        };
    }
    const std::string list = Listed(ofType);
    const bool expects = !text::IsBlank(monitor.Expected);
    const bool matched = !expects || std::any_of(ofType.begin(), ofType.end(), [&](const DnsRecord& record) {
        return DnsProbe::Matches(record, *monitor.Expected);
    });
    if (!matched) {
        return ProbeResult{
            .Summary = fmt::format("{} {}: {}, not {}, in {}.", monitor.Address, typeName, list, *monitor.Expected, time),
            .ResponseMs = ms,
            .Error = fmt::format("Expected {}.", *monitor.Expected),
            .Details = Details(found.Records),
        };
    }
    return ProbeResult{
        .Up = true,
        .Summary = fmt::format("{} {}: {}, in {}.", monitor.Address, typeName, list, time),
        .ResponseMs = ms,
        .Details = Details(found.Records),
        .Degraded = found.Truncated,
    };
}

}  // namespace

boost::asio::awaitable<ProbeResult> DnsProbe::CheckAsync(const OndrelMonitor& monitor,
                                                         std::chrono::system_clock::time_point /*nowUtc*/,
                                                         core::CancelToken cancel) {
    const DnsRecordType type = DnsMessage::ParseType(monitor.RecordType).value_or(DnsRecordType::A);
    const auto started = std::chrono::steady_clock::now();
    Found found;
    if (!text::IsBlank(monitor.Resolver)) {
        found = co_await ResolverAsync(monitor.Address, type, *monitor.Resolver, cancel);
    } else {
        found = co_await SystemAsync(monitor.Address, type, cancel);
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    co_return Judged(monitor, type, found, ms);
}

boost::asio::awaitable<DnsProbe::Found> DnsProbe::ResolverAsync(std::string name, DnsRecordType type,
                                                                std::string resolver, core::CancelToken cancel) {
    const std::vector<std::uint8_t> query =
        DnsMessage::Query(DnsResolver::NewId(), name, static_cast<std::uint16_t>(type));
    const DnsEndpoint endpoint = DnsEndpoint::Parse(resolver);
    DnsAnswer answer;
    std::optional<std::string> unreadable;
    try {
        answer = co_await DnsResolver::UdpAsync(endpoint.Host, endpoint.Port, query, unreadable, cancel);
    } catch (const boost::system::system_error& e) {
        co_return Found{.Problem = fmt::format("the resolver {} did not answer. {}", resolver,
                                               UrlProbe::Reason(e.code().message()))};
    } catch (const core::OperationCanceledException&) {
        // The check's time is up: a resolver that sent only answers that could not be read did
        // answer, and is told apart from a silent one. Were it the caller's own cancellation, the
        // prober makes no check of this.
        if (!unreadable) throw;
        co_return Found{.Problem = DnsResolver::Unreadable(resolver, *unreadable)};
    }
    // A cut answer that holds none of the asked records says nothing about them (an NS list too long
    // for one datagram): the question is asked once more over TCP, whose answer is taken as it is.
    if (answer.Truncated && answer.ResponseCode == 0 && !HasType(answer.Records, type)) {
        try {
            answer = co_await DnsResolver::TcpAsync(endpoint.Host, endpoint.Port, query, cancel);
        } catch (const boost::system::system_error& e) {
            co_return Found{.Problem = fmt::format("the resolver {} cut its answer short and did not answer over "
                                                   "TCP. {}",
                                                   resolver, UrlProbe::Reason(e.code().message()))};
        } catch (const OndrelException& e) {
            co_return Found{.Problem = DnsResolver::Unreadable(resolver, e.what())};
        }
    }
    if (answer.ResponseCode != 0) {
        co_return Found{.Problem = fmt::format("{}, says {}.", DnsMessage::CodeWords(answer.ResponseCode), resolver)};
    }
    co_return Found{.Records = answer.Records, .Truncated = answer.Truncated};
}

boost::asio::awaitable<DnsProbe::Found> DnsProbe::SystemAsync(std::string name, DnsRecordType type,
                                                              core::CancelToken cancel) {
    std::vector<boost::asio::ip::tcp::endpoint> endpoints;
    try {
        endpoints = co_await ResolveEndpointsAsync(name, 0, cancel);
    } catch (const boost::system::system_error& e) {
        co_return Found{.Problem = e.code() == boost::asio::error::host_not_found ? std::string("the name does not exist.")
                                                                                 : UrlProbe::Reason(e.code().message())};
    }
    const bool v6 = type == DnsRecordType::AAAA;
    std::vector<DnsRecord> records;
    for (const auto& endpoint : endpoints) {
        const auto address = endpoint.address();
        if (address.is_v6() != v6) continue;
        records.push_back(DnsRecord{.Name = name, .Type = type, .Ttl = 0, .Data = address.to_string(), .Priority = 0});
    }
    co_return Found{.Records = std::move(records)};
}

bool DnsProbe::Matches(const DnsRecord& record, std::string_view expected) {
    expected = WithoutFinalDots(text::Trim(expected));
    if (record.Type == DnsRecordType::TXT) {
        return text::FoldCase(record.Data).find(text::FoldCase(expected)) != std::string::npos;
    }
    return text::EqualsIgnoreCase(WithoutFinalDots(record.Data), expected);
}

}  // namespace wrenhold::ondrel
