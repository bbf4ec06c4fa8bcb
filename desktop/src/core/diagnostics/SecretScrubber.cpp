#include "core/diagnostics/SecretScrubber.h"

#include "core/diagnostics/SecretRules.h"
#include "core/diagnostics/SqlValues.h"

#include <string>

namespace wrenhold::core::diagnostics {

std::string SecretScrubber::Scrub(std::string_view text) {
    if (text.empty()) return {};
    std::string result = ApplyOrHide(SecretRules(), text);
    RemoveSqlValues(result);
    return result;
}

std::string SecretScrubber::WithoutSqlValues(std::string_view text) {
    std::string result(text);
    RemoveSqlValues(result);
    return result;
}

}  // namespace wrenhold::core::diagnostics
