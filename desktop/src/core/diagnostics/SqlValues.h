#pragma once

#include <string>

namespace wrenhold::core::diagnostics {

// Replaces the row values SQL Server quotes in its duplicate-key, truncation and conversion errors
// by "..." (what SecretScrubber::WithoutSqlValues gives), in place.
void RemoveSqlValues(std::string& text);

}  // namespace wrenhold::core::diagnostics
