#include "core/json/JsonReadError.h"

#include "core/text/Text.h"

#include <fmt/format.h>

namespace wrenhold::core {
namespace {

// Cut first, so that a path of millions of characters costs no more than a short one: a malformed
// byte counts one unit, as the U+FFFD that replaces it does.
std::string ShownPath(const std::string& path) {
    const std::string_view kept = text::CutUtf16(path, JsonReadError::MaxShownPathLength);
    std::string shown = text::ToValidUtf8(kept);
    if (kept.size() < path.size()) shown += "\u2026";
    return shown;
}

}  // namespace

JsonReadError::JsonReadError(const std::string& reason, const std::string& path, int line, int bytePositionInLine)
    : std::runtime_error(fmt::format("{} At {}, line {}, byte {} of the line.", text::ToValidUtf8(reason),
                                     ShownPath(path), line + 1, bytePositionInLine + 1)),
      path_(ShownPath(path)),
      line_(line),
      bytePositionInLine_(bytePositionInLine) {}

}  // namespace wrenhold::core
