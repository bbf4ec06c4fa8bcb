#include "common/Views/InlineCode.h"

#include "common/ViewModels/AssistantBlocks.h"

#include <algorithm>
#include <string>
#include <vector>

namespace wrenhold::desktop {
namespace {

// The code fonts in order of preference, made once; the last is the system's own monospace font.
const QString& CodeFontFamilies() {
    static const QString families = QStringLiteral(
        "'Cascadia Mono', 'Consolas', 'Menlo', 'DejaVu Sans Mono', monospace");
    return families;
}

// The characters that could open markup or end an attribute, as entities.
QString Escaped(const std::string& text) {
    return QString::fromStdString(text).toHtmlEscaped().replace(QLatin1Char('\''), QStringLiteral("&#39;"));
}

}  // namespace

bool InlineCode::hasCode(const QString& text) {
    if (!text.contains(QLatin1Char('`'))) return false;
    const std::vector<AssistantSpan> spans = AssistantBlocks::Spans(text.toStdString());
    return std::any_of(spans.begin(), spans.end(), [](const AssistantSpan& span) { return span.IsCode; });
}

QString InlineCode::richText(const QString& text, const QColor& codeBackground) {
    const QString codeStyle = QStringLiteral("font-family: %1; background-color: rgba(%2, %3, %4, %5);")
                                  .arg(CodeFontFamilies())
                                  .arg(codeBackground.red())
                                  .arg(codeBackground.green())
                                  .arg(codeBackground.blue())
                                  .arg(codeBackground.alpha());
    QString rich = QStringLiteral("<span style=\"white-space: pre-wrap;\">");
    for (const AssistantSpan& span : AssistantBlocks::Spans(text.toStdString())) {
        if (span.IsCode) {
            rich += QStringLiteral("<span style=\"%1\">%2</span>").arg(codeStyle, Escaped(span.Text));
        } else {
            rich += Escaped(span.Text);
        }
    }
    rich += QStringLiteral("</span>");
    return rich;
}

}  // namespace wrenhold::desktop
