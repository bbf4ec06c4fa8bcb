#include "common/Views/ShownText.h"

#include "core/text/Ellipsis.h"

#include <string>

namespace wrenhold::desktop {

QString ShownText::line(const QString& text) { return Cut(text, LineLength); }

QString ShownText::block(const QString& text) { return Cut(text, BlockLength); }

QString ShownText::Cut(const QString& text, std::size_t units) {
    const auto length = static_cast<std::size_t>(text.size());
    if (length <= units) return text;
    // Only the start that the cut can keep is turned into UTF-8, so a text of many megabytes costs no
    // more than a short one. Two units past the limit keep a character that straddles it whole, and
    // leave the start longer than the limit, so the core's cut still sees that it must cut.
    const QString start = text.left(static_cast<qsizetype>(units + 2));
    return QString::fromStdString(text::CutWithEllipsis(start.toStdString(), units));
}

}  // namespace wrenhold::desktop
