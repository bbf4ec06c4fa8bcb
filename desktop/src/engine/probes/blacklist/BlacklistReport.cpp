#include "engine/probes/blacklist/BlacklistReport.h"

#include <algorithm>
#include <vector>

#include "core/diagnostics/SecretScrubber.h"
#include "core/text/Text.h"
#include "monitor/HealthRules.h"

namespace wrenhold::ondrel::blacklist {
namespace {

using core::diagnostics::SecretScrubber;
using monitor::HealthState;
using monitor::alerts::AlertFinding;
using monitor::alerts::AlertRule;

template <typename Items, typename Text>
std::string Joined(const Items& items, std::string_view separator, Text text) {
    std::string joined;
    for (const auto& item : items) {
        if (!joined.empty()) joined += separator;
        joined += text(item);
    }
    return joined;
}

std::string Joined(std::span<const std::string> items, std::string_view separator) {
    return Joined(items, separator, [](const std::string& item) -> const std::string& { return item; });
}

std::string_view WithoutFinalStops(std::string_view text) {
    while (text.ends_with('.')) text.remove_suffix(1);
    return text;
}

// The subject of the summary: the monitor's address, with its mail servers' addresses for a domain.
std::string Subject(const Outcome& outcome) {
    std::string subject(outcome.Address);
    if (!outcome.AddressTarget && !outcome.AddressTargets.empty())
        subject += " and its mail servers at " + Joined(outcome.AddressTargets, ", ");
    return subject;
}

std::string Refusal(const std::vector<const ListFound*>& refused) {
    if (refused.empty()) return {};
    const bool anyTakesKey = std::ranges::any_of(refused, [](const ListFound* list) { return list->List.TakesKey(); });
    return " " + Joined(refused, ", ", [](const ListFound* list) { return list->List.Name; }) +
           " refused the query, as " + (refused.size() == 1 ? "it does" : "they do") +
           " through a public resolver; use a resolver of your own" +
           (anyTakesKey ? ", or keep a key with wrenhold ondrel blacklist key" : "") + ".";
}

// Why a check that asked no list with an answer to go by is not clean. Refusals carry their own advice.
std::string NothingAnswered(const std::vector<const ListFound*>& used, const std::vector<const ListFound*>& refused) {
    if (!refused.empty()) return {};
    if (used.empty()) return " None of the lists had anything to look up, so nothing was checked.";
    const ListFound& first = *used.front();
    return " No list gave an answer to go by: " + first.List.Name + " " + std::string(WithoutFinalStops(first.Words)) +
           ".";
}

std::string Hidden(std::string text, std::span<const std::string> keys) {
    for (const std::string& key : keys) {
        const std::string_view trimmed = text::Trim(key);
        if (trimmed.empty()) continue;
        for (std::size_t at = text.find(trimmed); at != std::string::npos; at = text.find(trimmed, at)) {
            text.replace(at, trimmed.size(), "(key)");
        }
    }
    return SecretScrubber::Scrub(text);
}

std::optional<std::string> Hidden(const std::optional<std::string>& text, std::span<const std::string> keys) {
    if (!text) return std::nullopt;
    return Hidden(*text, keys);
}

}  // namespace

ProbeResult NoResolver() {
    return ProbeResult{
        .Summary = "This computer has no DNS resolver set, so the lists can not be asked. Give the monitor a "
                   "\"resolver\".",
        .Error = "No resolver.",
        .Failed = true,
    };
}

ProbeResult Report(const Outcome& outcome) {
    std::vector<const ListFound*> used;
    std::vector<CheckDetail> listDetails;
    for (const ListFound& list : outcome.Lists) {
        if (list.Targets <= 0) continue;
        used.push_back(&list);
        listDetails.push_back({list.List.Name, list.Words});
    }

    std::vector<const ListFound*> asked;
    std::ranges::copy_if(used, std::back_inserter(asked),
                         [](const ListFound* list) { return !list->LeftOut || list->Unanswered; });
    if (!asked.empty() && std::ranges::all_of(asked, [](const ListFound* list) { return list->Unanswered; })) {
        // One sentence: the resolver's problem names the resolver itself.
        const std::string& words = asked.front()->Words;
        return ProbeResult{
            .Summary = words.starts_with(UnheardWords)
                           ? "No list answered: " + words.substr(UnheardWords.size())
                           : "No list answered through " + std::string(outcome.Resolver) + ".",
            .Error = "The resolver did not answer.",
            .Details = std::move(listDetails),
            .Failed = true,
        };
    }

    std::vector<AlertFinding> alerts;
    std::vector<const ListFound*> listed;
    std::ranges::copy_if(used, std::back_inserter(listed), [](const ListFound* list) { return !list->Listed.empty(); });
    if (!listed.empty()) {
        alerts.push_back({AlertRule::Blacklisted, HealthState::Critical,
                          "Listed on " + Joined(listed, ", ",
                                                [](const ListFound* list) {
                                                    return list->List.Name + " (" + Joined(list->Listed, ", ") + ")";
                                                }) +
                              "."});
    }

    std::vector<CheckDetail> details{{"Resolver", std::string(outcome.Resolver)}};
    details.insert(details.end(), listDetails.begin(), listDetails.end());
    std::vector<const MailRecordCheck*> bad;
    for (const MailRecordCheck& verdict : outcome.Verdicts) {
        const bool fine = verdict.State == HealthState::Ok;
        details.push_back({verdict.Record, fine ? "fine: " + verdict.Found : verdict.Found});
        if (!fine) bad.push_back(&verdict);
    }
    const auto badWords = [](const MailRecordCheck* verdict) { return verdict->Record + ": " + verdict->Found; };
    if (!bad.empty()) {
        std::vector<HealthState> states;
        std::ranges::transform(bad, std::back_inserter(states), &MailRecordCheck::State);
        alerts.push_back({AlertRule::MailRecords, monitor::HealthRules::Worst(states), Joined(bad, " ", badWords)});
    }

    const auto answered = std::ranges::count_if(
        used, [](const ListFound* list) { return !list->Unanswered && !list->Refused && !list->LeftOut; });
    std::vector<const ListFound*> refused;
    std::ranges::copy_if(used, std::back_inserter(refused), [](const ListFound* list) { return list->Refused; });

    const std::string subject = Subject(outcome);
    std::string summary = listed.empty()
                              ? subject + " is on none of the " + std::to_string(answered) + " lists that answered."
                              : subject + ": " + alerts.front().Message;
    summary += Refusal(refused);
    if (!bad.empty()) {
        summary += " " + Joined(bad, " ", badWords);
    } else if (!outcome.Verdicts.empty()) {
        summary += " " +
                   Joined(outcome.Verdicts, ", ", [](const MailRecordCheck& verdict) { return verdict.Record; }) +
                   " are fine.";
    }
    if (answered == 0) summary += NothingAnswered(used, refused);

    return ProbeResult{
        .Up = true,
        .Summary = std::move(summary),
        .Details = std::move(details),
        .Degraded = answered == 0,
        .Findings = std::move(alerts),
    };
}

std::string ListWords(const DnsBlacklist& list, std::span<const std::string> listed, bool refused, bool unheard,
                      std::span<const std::string> notes) {
    if (!listed.empty()) {
        std::string words = "listed: " + Joined(listed, "; ");
        if (!list.Site.empty()) words += ". Look it up and ask for removal at " + list.Site;
        return words;
    }
    if (refused) return "refused the query";
    if (unheard) return "did not answer";
    if (!notes.empty()) return Joined(notes, "; ");
    return "not listed";
}

ProbeResult WithoutSecrets(const ProbeResult& result, std::span<const std::string> keys) {
    ProbeResult hidden = result;
    hidden.Summary = Hidden(result.Summary, keys);
    hidden.Error = Hidden(result.Error, keys);
    if (result.Details) {
        std::vector<CheckDetail> details;
        for (const CheckDetail& detail : *result.Details)
            details.push_back({Hidden(detail.Name, keys), Hidden(detail.Value, keys)});
        hidden.Details = std::move(details);
    }
    if (result.Findings) {
        std::vector<AlertFinding> findings;
        for (const AlertFinding& finding : *result.Findings)
            findings.push_back({finding.Rule, finding.State, Hidden(finding.Message, keys)});
        hidden.Findings = std::move(findings);
    }
    return hidden;
}

}  // namespace wrenhold::ondrel::blacklist
