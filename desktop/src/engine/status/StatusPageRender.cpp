#include "engine/status/StatusPage.h"

#include "core/math/Rounding.h"
#include "engine/status/HtmlText.h"
#include "engine/status/StatusPageStyle.h"

#include <fmt/format.h>

#include <array>
#include <chrono>
#include <iterator>

namespace wrenhold::ondrel {
namespace {

constexpr std::array<std::string_view, 12> Months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// "2 Nov 2026".
void AppendDate(std::string& out, const std::chrono::year_month_day& day) {
    fmt::format_to(std::back_inserter(out), "{} {} {}", static_cast<unsigned>(day.day()),
                   Months[static_cast<unsigned>(day.month()) - 1], static_cast<int>(day.year()));
}

std::string_view LevelClass(StatusLevel level) noexcept {
    switch (level) {
        case StatusLevel::Working: return "working";
        case StatusLevel::Degraded: return "degraded";
        case StatusLevel::Down: return "down";
        case StatusLevel::Maintenance: return "maintenance";
        case StatusLevel::Unknown: break;
    }
    return "unknown";
}

// Appends the pieces of a document in order; Encoded marks the texts that come from data.
class Document {
public:
    explicit Document(std::size_t expected) { text_.reserve(expected); }

    Document& operator<<(std::string_view piece) {
        text_ += piece;
        return *this;
    }

    struct Encoded {
        std::string_view Text;
    };
    Document& operator<<(Encoded piece) {
        html::AppendEncoded(text_, piece.Text);
        return *this;
    }

    Document& operator<<(const std::chrono::year_month_day& day) {
        AppendDate(text_, day);
        return *this;
    }

    [[nodiscard]] std::string Take() && { return std::move(text_); }

private:
    std::string text_;
};

using Encoded = Document::Encoded;

// Enough for the page in one allocation as a rule: the day bars, some 65 bytes each, are its bulk.
std::size_t ExpectedSize(const StatusPageData& data) {
    std::size_t monitors = 0;
    for (const StatusGroup& group : data.Groups) monitors += group.Monitors.size();
    return 8192 + monitors * (StatusMonitor::DayCount * 80 + 512) + data.Incidents.size() * 2048 +
           data.Maintenance.size() * 512;
}

void RenderIncidents(Document& page, const StatusPageData& data) {
    if (data.Incidents.empty()) return;
    page << "<section class=\"card\"><div class=\"head\"><h2>Incidents</h2></div>\n";
    for (const StatusIncident& incident : data.Incidents) {
        page << "<div class=\"incident\"><div class=\"line\"><span class=\"tag "
             << StatusPage::IncidentClass(incident.State) << "\">" << Encoded{OndrelIncident::Words(incident.State)}
             << "</span><b>" << Encoded{incident.Title} << "</b></div>\n<p class=\"muted\">About "
             << Encoded{incident.Covering} << ", from " << StatusPage::Time(incident.StartedUtc);
        if (incident.ResolvedUtc) page << " to " << StatusPage::Time(*incident.ResolvedUtc);
        page << "</p>\n<dl>";
        for (const IncidentUpdate& note : incident.Notes) {
            page << "<dt>" << StatusPage::Time(note.AtUtc) << "</dt><dd><b>" << Encoded{OndrelIncident::Words(note.State)}
                 << ".</b> " << Encoded{note.Note} << "</dd>";
        }
        page << "</dl></div>\n";
    }
    page << "</section>\n";
}

void RenderMaintenance(Document& page, const StatusPageData& data) {
    if (data.Maintenance.empty()) return;
    page << "<section class=\"card\"><div class=\"head\"><h2>Maintenance</h2></div>\n";
    for (const StatusMaintenance& window : data.Maintenance) {
        page << "<div class=\"row\"><span class=\"label\">" << Encoded{window.Name} << "</span><span>"
             << StatusPage::Time(window.StartUtc) << " to " << StatusPage::Time(window.EndUtc) << ", "
             << Encoded{window.Covering} << "</span><span class=\"tag " << (window.Active ? "info" : "plain") << "\">"
             << (window.Active ? "On now" : "Planned") << "</span></div>\n";
    }
    page << "</section>\n";
}

void RenderMonitor(Document& page, const StatusMonitor& monitor) {
    const std::optional<double> recent = monitor.Ondrel30();
    page << "<div class=\"monitor\"><div class=\"line\"><b>" << Encoded{monitor.Name} << "</b><span class=\"state "
         << LevelClass(monitor.Level) << "\"><i></i>" << Encoded{StatusPage::LevelWords(monitor)}
         << "</span><span class=\"muted right\">"
         << (recent ? StatusPage::Percent(recent) + " in 30 days" : std::string("No checks yet"))
         << "</span></div>\n<div class=\"bars\">";
    const std::size_t older = monitor.Days.size() > StatusMonitor::RecentDays
                                  ? monitor.Days.size() - StatusMonitor::RecentDays
                                  : 0;
    for (std::size_t i = 0; i < monitor.Days.size(); ++i) {
        const StatusDay& day = monitor.Days[i];
        const std::optional<double> percent = day.Percent();
        page << "<span class=\"" << StatusPage::DayClass(day) << (i < older ? " old" : "") << "\" title=\"" << day.Date
             << ": " << (percent ? StatusPage::Percent(percent) + " up" : std::string("no checks")) << "\"></span>";
    }
    page << "</div><div class=\"ends muted\"><span class=\"wide\">90 days ago</span><span class=\"narrow\">30 days "
            "ago</span><span>Today</span></div></div>\n";
}

void RenderGroup(Document& page, const StatusGroup& group) {
    DayTally tally;
    for (const StatusMonitor& monitor : group.Monitors) tally.Add(*monitor.Days);
    const std::optional<double> share = tally.Share();
    page << "<section class=\"card\"><div class=\"head\"><h2>" << Encoded{group.Name} << "</h2><span class=\"muted\">"
         << (share ? StatusPage::Percent(share) + " over 90 days" : std::string("No checks yet")) << "</span></div>\n";
    for (const StatusMonitor& monitor : group.Monitors) RenderMonitor(page, monitor);
    page << "</section>\n";
}

}  // namespace

std::string StatusPage::Render(const StatusPageData& data) {
    std::vector<StatusMonitor> all;
    for (const StatusGroup& group : data.Groups) all.insert(all.end(), group.Monitors.begin(), group.Monitors.end());
    const auto [overallWords, overallClass] = Overall(all);

    Document page(ExpectedSize(data));
    page << "<!doctype html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
            "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">\n"
            "<meta name=\"robots\" content=\"noindex\">\n"
         << "<title>" << Encoded{data.Title} << "</title>\n<style>" << StatusPageStyle
         << "</style>\n</head>\n<body>\n<main>\n"
         << "<header><h1>" << Encoded{data.Title} << "</h1><span class=\"pill " << overallClass << "\"><i></i>"
         << Encoded{overallWords} << "</span></header>\n<p class=\"muted\">Updated " << Time(data.UpdatedUtc)
         << " UTC</p>\n";
    RenderIncidents(page, data);
    RenderMaintenance(page, data);
    for (const StatusGroup& group : data.Groups) RenderGroup(page, group);
    page << "<footer class=\"muted\">Times are UTC. Made by Wrenhold Ondrel.</footer>\n</main>\n</body>\n</html>\n";
    return std::move(page).Take();
}

std::string StatusPage::Percent(std::optional<double> share) {
    if (!share) return "-";
    const double x = *share;
    // Rounding would show a share just short of 100 as 100%, as if nothing had failed.
    if (x >= 99.995 && x < 100) return "99.99%";
    std::string text = fmt::format("{:.2f}", core::RoundHalfToEven(x, 2));
    // "0.##": at most two decimals, without trailing zeros or a lone point.
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    if (text == "-0") text = "0";
    return text + "%";
}

std::string_view StatusPage::DayClass(const StatusDay& day) noexcept {
    const std::optional<double> percent = day.Percent();
    if (!percent) return "none";
    if (*percent >= 99.9) return "working";
    if (*percent >= 95) return "degraded";
    return "down";
}

std::string_view StatusPage::IncidentClass(IncidentState state) noexcept {
    switch (state) {
        case IncidentState::Resolved: return "working";
        case IncidentState::Identified:
        case IncidentState::Monitoring: return "degraded";
        case IncidentState::Investigating: break;
    }
    return "down";
}

std::string StatusPage::Time(std::chrono::system_clock::time_point utc) {
    const auto minute = std::chrono::floor<std::chrono::minutes>(utc);
    const auto day = std::chrono::floor<std::chrono::days>(minute);
    const std::chrono::hh_mm_ss clock(minute - day);
    std::string out;
    AppendDate(out, std::chrono::year_month_day(day));
    fmt::format_to(std::back_inserter(out), " {:02}:{:02}", clock.hours().count(), clock.minutes().count());
    return out;
}

}  // namespace wrenhold::ondrel
