#include "engine/probes/blacklist/MailRecords.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <vector>

#include "core/text/Text.h"

namespace wrenhold::ondrel {
namespace {

using monitor::HealthState;

// SPF's limit on the lookups of one evaluation (RFC 7208, section 4.6.4).
constexpr int MaxSpfLookups = 10;

std::string_view WithoutFinalDot(std::string_view host) {
    if (host.ends_with('.')) host.remove_suffix(1);
    return host;
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        pieces.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return pieces;
        start = end + 1;
    }
}

std::string_view WithoutQualifiers(std::string_view term) {
    const std::size_t start = term.find_first_not_of("+-~?");
    return start == std::string_view::npos ? std::string_view{} : term.substr(start);
}

// "v=spf1" at the start, ending there or followed by white space: "v=spf1x" is no SPF record.
bool IsSpfRecord(std::string_view text) {
    constexpr std::string_view version = "v=spf1";
    text = text::TrimStart(text);
    if (!text::StartsWithIgnoreCase(text, version)) return false;
    std::size_t next = version.size();
    return next == text.size() || text::IsWhiteSpace(text::NextCodePoint(text, next));
}

bool IsDmarcRecord(std::string_view text) { return text::StartsWithIgnoreCase(text::TrimStart(text), "v=DMARC1"); }

std::string Joined(const std::vector<std::string>& items, std::string_view separator) {
    std::string joined;
    for (const std::string& item : items) {
        if (!joined.empty()) joined += separator;
        joined += item;
    }
    return joined;
}

// DMARC's tags by name, lower case; the first of a repeated tag counts, as a receiver reading the
// record in order meets it first.
std::map<std::string, std::string> DmarcTags(std::string_view record) {
    std::map<std::string, std::string> tags;
    for (std::string_view piece : Split(record, ';')) {
        piece = text::Trim(piece);
        const std::size_t equals = piece.find('=');
        if (equals == std::string_view::npos) continue;
        tags.emplace(text::ToLower(text::Trim(piece.substr(0, equals))),
                     text::ToLower(text::Trim(piece.substr(equals + 1))));
    }
    return tags;
}

// The value of a DKIM key record's first tag of that name (either case), trimmed.
std::optional<std::string_view> DkimTag(std::string_view record, std::string_view name) {
    for (std::string_view piece : Split(record, ';')) {
        piece = text::Trim(piece);
        const std::size_t equals = piece.find('=');
        if (equals == std::string_view::npos) continue;
        if (text::EqualsIgnoreCase(text::Trim(piece.substr(0, equals)), name)) {
            return text::Trim(piece.substr(equals + 1));
        }
    }
    return std::nullopt;
}

}  // namespace

MailRecordCheck MailRecords::Mx(std::span<const MxHost> records, const text::IgnoreCaseSet& lookedUp,
                                const text::IgnoreCaseSet& resolved) {
    if (records.empty()) return {"MX", HealthState::Critical, "No MX record, so mail for the domain has nowhere to go."};
    if (records.size() == 1 && IsNullHost(records.front().Host))
        return {"MX", HealthState::Ok, "A null MX: the domain says it takes no mail."};

    std::vector<MxHost> ordered(records.begin(), records.end());
    std::ranges::stable_sort(ordered, [](const MxHost& a, const MxHost& b) {
        if (a.Preference != b.Preference) return a.Preference < b.Preference;
        return text::FoldCase(a.Host) < text::FoldCase(b.Host);
    });

    std::vector<std::string> listed;
    std::vector<std::string> missing;
    for (const MxHost& record : ordered) {
        const std::string_view host = WithoutFinalDot(record.Host);
        listed.push_back(std::string(host) + " (" + std::to_string(record.Preference) + ")");
        const std::string name = HostName(record.Host);
        if (lookedUp.Contains(name) && !resolved.Contains(name)) missing.emplace_back(host);
    }
    const std::string list = Joined(listed, ", ");

    if (missing.size() == ordered.size())
        return {"MX", HealthState::Critical, list + ", and none of them has an address, so mail can not be delivered."};
    if (!missing.empty())
        return {"MX", HealthState::Warning,
                list + ", and " + Joined(missing, ", ") + (missing.size() == 1 ? " has" : " have") + " no address."};
    return {"MX", HealthState::Ok, list};
}

MailRecordCheck MailRecords::Spf(std::span<const std::string> texts) {
    std::vector<std::string_view> found;
    for (const std::string& text : texts) {
        if (IsSpfRecord(text)) found.emplace_back(text);
    }
    if (found.empty())
        return {"SPF", HealthState::Warning,
                "No SPF record, so receivers can not tell which servers may send the domain's mail."};
    if (found.size() > 1)
        return {"SPF", HealthState::Warning,
                std::to_string(found.size()) +
                    " SPF records, and there must be one: receivers fail them all. Join them into one."};

    const std::string record(text::Trim(found.front()));
    std::vector<std::string> terms;
    for (const std::string_view piece : Split(record, ' ')) {
        if (!piece.empty()) terms.push_back(text::ToLower(piece));
    }
    terms.erase(terms.begin());  // the version

    const auto all = std::ranges::find_if(terms, [](const std::string& term) { return WithoutQualifiers(term) == "all"; });
    if (all != terms.end() && (*all == "+all" || *all == "all"))
        return {"SPF", HealthState::Warning,
                record + ": it ends with " + *all +
                    ", which lets every server send as the domain. End it with ~all or -all."};
    const bool redirects =
        std::ranges::any_of(terms, [](const std::string& term) { return term.starts_with("redirect="); });
    if (all == terms.end() && !redirects)
        return {"SPF", HealthState::Warning,
                record + ": it ends with no all and no redirect, so it says nothing of other servers. End it with ~all "
                         "or -all."};

    const auto lookups = std::ranges::count_if(terms, [](const std::string& term) { return CostsLookup(term); });
    if (lookups > MaxSpfLookups)
        return {"SPF", HealthState::Warning,
                record + ": " + std::to_string(lookups) + " lookups at its top level, past the " +
                    std::to_string(MaxSpfLookups) + " SPF allows, so receivers fail it."};
    return {"SPF", HealthState::Ok, record};
}

bool MailRecords::CostsLookup(std::string_view term) {
    constexpr std::array<std::string_view, 3> bare = {"a", "mx", "ptr"};
    constexpr std::array<std::string_view, 8> prefixes = {"a:",   "a/",       "mx:",     "mx/",
                                                          "ptr:", "include:", "exists:", "redirect="};
    term = WithoutQualifiers(term);
    return std::ranges::find(bare, term) != bare.end() ||
           std::ranges::any_of(prefixes, [term](std::string_view prefix) { return term.starts_with(prefix); });
}

MailRecordCheck MailRecords::Dmarc(std::span<const std::string> texts) {
    std::vector<std::string_view> found;
    for (const std::string& text : texts) {
        if (IsDmarcRecord(text)) found.emplace_back(text);
    }
    if (found.empty())
        return {"DMARC", HealthState::Warning,
                "No DMARC record at _dmarc, so receivers are not told what to do with mail that fails SPF and DKIM."};
    if (found.size() > 1)
        return {"DMARC", HealthState::Warning,
                std::to_string(found.size()) + " DMARC records, and there must be one: receivers ignore them all."};

    const std::string record(text::Trim(found.front()));
    const auto tags = DmarcTags(record);
    const auto policy = tags.find("p");
    if (policy != tags.end() && policy->second == "none")
        return {"DMARC", HealthState::Ok,
                record + ". Its policy is none, which only reports; quarantine or reject protects the domain."};
    if (policy != tags.end() && (policy->second == "quarantine" || policy->second == "reject"))
        return {"DMARC", HealthState::Ok, record};
    return {"DMARC", HealthState::Warning,
            record + ": it has no policy, a p= of none, quarantine or reject, so receivers ignore it."};
}

MailRecordCheck MailRecords::Dkim(std::string_view selector, std::span<const std::string> texts) {
    const std::string label = "DKIM " + std::string(selector);
    const std::string at = std::string(selector) + "._domainkey";
    const auto keyRecord = std::ranges::find_if(texts, [](const std::string& text) {
        return text::ToLower(text).find("p=") != std::string::npos;
    });
    if (keyRecord == texts.end())
        return {label, HealthState::Warning, "No DKIM key at " + at + ", so mail signed with that selector fails DKIM."};

    const std::optional<std::string_view> key = DkimTag(*keyRecord, "p");
    if (!key || key->empty())
        return {label, HealthState::Warning, "The DKIM key at " + at + " is empty, which means it was revoked."};
    const std::string_view type = DkimTag(*keyRecord, "k").value_or("rsa");
    return {label, HealthState::Ok,
            "A " + std::string(type) + " key of " + std::to_string(text::Utf16Length(*key)) + " characters at " + at +
                "."};
}

bool MailRecords::IsNullHost(std::string_view host) noexcept {
    return host.find_first_not_of('.') == std::string_view::npos;
}

std::string MailRecords::HostName(std::string_view host) { return text::ToLower(WithoutFinalDot(host)); }

}  // namespace wrenhold::ondrel
