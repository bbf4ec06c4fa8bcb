#include "assistant/AssistantPrompt.h"

#include "assistant/AssistantScrubber.h"
#include "core/text/Text.h"

#include <algorithm>
#include <array>
#include <vector>

namespace wrenhold::assistant {
namespace {

std::int64_t Length(std::string_view text) noexcept { return static_cast<std::int64_t>(text::Utf16Length(text)); }

std::optional<std::string> Scrubbed(const std::optional<std::string>& value) {
    if (text::IsBlank(value)) return std::nullopt;
    return AssistantScrubber::Scrub(*value);
}

struct Section {
    std::string_view Title;
    std::string Text;  // scrubbed and trimmed

    [[nodiscard]] std::int64_t Reserve() const noexcept {
        return std::min(Length(Title) + Length(Text) + AssistantPrompt::SectionOverhead, AssistantPrompt::ReserveCap);
    }
};

std::vector<Section> SectionsOf(const AssistantContext& scrubbed) {
    const std::array<std::pair<std::string_view, const std::optional<std::string>*>, 5> candidates{{
        {"Objects", &scrubbed.Objects},
        {"Differences", &scrubbed.Differences},
        {"Statistics", &scrubbed.Statistics},
        {"Rules", &scrubbed.Rules},
        {"Output", &scrubbed.Output},
    }};
    std::vector<Section> kept;
    for (const auto& [title, value] : candidates) {
        if (!text::IsBlank(*value)) kept.push_back(Section{title, std::string(text::Trim(**value))});
    }
    return kept;
}

std::string Header(const AssistantContext& scrubbed) {
    std::string header = "CONTEXT\r\nTool: " + scrubbed.Tool.value_or("") + "\r\n";
    AssistantPrompt::Line(header, "Platform", scrubbed.Platform);
    AssistantPrompt::Line(header, "Dialect", scrubbed.Dialect);
    AssistantPrompt::Line(header, "Signed in as", scrubbed.SignedInAs);
    if (scrubbed.Server || scrubbed.Database) {
        header += "Connection: ";
        if (scrubbed.Server) header += "server " + *scrubbed.Server;
        if (scrubbed.Server && scrubbed.Database) header += ", ";
        if (scrubbed.Database) header += "database " + *scrubbed.Database;
        header += "\r\n";
    }
    AssistantPrompt::Line(header, "Target", scrubbed.Target);
    AssistantPrompt::Line(header, "Selection", scrubbed.Selection);
    return header;
}

std::string WithLineFeeds(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') continue;
        out += text[at];
    }
    return out;
}

}  // namespace

AssistantContext AssistantPrompt::Scrub(const AssistantContext& context) {
    return AssistantContext{
        AssistantScrubber::Scrub(context.Tool.value_or("")),
        Scrubbed(context.Platform),
        Scrubbed(context.Dialect),
        Scrubbed(context.SignedInAs),
        Scrubbed(context.Server),
        Scrubbed(context.Database),
        Scrubbed(context.Target),
        Scrubbed(context.Selection),
        Scrubbed(context.Objects),
        Scrubbed(context.Differences),
        Scrubbed(context.Statistics),
        Scrubbed(context.Rules),
        Scrubbed(context.Output),
    };
}

void AssistantPrompt::Line(std::string& builder, std::string_view label, const std::optional<std::string>& value) {
    if (text::IsBlank(value)) return;
    builder.append(label).append(": ").append(text::Trim(*value)).append("\r\n");
}

std::string AssistantPrompt::Fit(std::string_view text, std::int64_t budget) {
    const std::int64_t length = Length(text);
    if (length <= budget) return std::string(text);
    const std::int64_t start = std::min(std::max<std::int64_t>(budget - CutMargin, 0), length - 1);
    // The characters at UTF-16 indexes 0 to start; a character that starts at `start` but needs two
    // units is no line feed, so leaving it out loses nothing.
    const std::string_view head = text::CutUtf16(text, static_cast<std::size_t>(start + 1));
    const std::size_t lineFeed = head.rfind('\n');
    if (lineFeed == std::string_view::npos || lineFeed == 0) return std::string(TrimNotice);
    return std::string(text.substr(0, lineFeed)) + "\n" + std::string(TrimNotice);
}

std::string AssistantPrompt::ContextBlock(const AssistantContext& context, std::string_view task) {
    const AssistantContext scrubbed = Scrub(context);
    const std::string header = Header(scrubbed);
    const std::string tail = "Task: " + std::string(text::Trim(AssistantScrubber::Scrub(task))) + "\nEND CONTEXT";
    const std::vector<Section> sections = SectionsOf(scrubbed);

    // What the later kept sections keep back, so that an earlier long one cannot crowd them out.
    std::vector<std::int64_t> reserveAfter(sections.size() + 1, 0);
    for (std::size_t i = sections.size(); i-- > 0;) reserveAfter[i] = reserveAfter[i + 1] + sections[i].Reserve();

    std::string body;
    std::int64_t bodyLength = 0;
    const std::int64_t fixed = Length(header) + Length(tail);
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const Section& section = sections[i];
        const std::int64_t budget = BlockLimit - SectionOverhead -
                                    (fixed + bodyLength + Length(section.Title) + reserveAfter[i + 1]);
        if (Length(section.Text) > budget && budget <= SkipThreshold) continue;
        const std::string written = std::string(section.Title) + ":\n" + Fit(section.Text, budget) + "\n";
        bodyLength += Length(written);
        body += written;
    }
    return WithLineFeeds(header + body + tail);
}

}  // namespace wrenhold::assistant
