#pragma once

#include <string>
#include <string_view>

namespace wrenhold::core::diagnostics {

// The filter every text passes before it leaves the process where a person or a service may read it
// (log lines, failure descriptions, crash reports, probe failures, webhook answers, assistant context).
// Stateless; its patterns are compiled once on first use and shared by all threads.
class SecretScrubber {
public:
    // Masks credentials, in this order: PEM private keys, Authorization headers (any scheme), cookie
    // headers, bearer tokens, JSON web tokens, passwords in URLs, secret-named JSON string members,
    // secret-named key=value pairs and keys whose names end in a secret word (dbPassword=,
    // MYSQL_PASSWORD=, password: x); then removes the row values SQL Server quotes
    // (WithoutSqlValues). Empty in, empty out.
    //
    // Takes time in proportion to the text's length, whatever the text. Does not fail: a text that a
    // pattern gives up on comes back as one line saying it was hidden, never as itself.
    [[nodiscard]] static std::string Scrub(std::string_view text);

    // Replaces the values SQL Server quotes in its duplicate-key, truncation and conversion errors,
    // which are user data, by "..." (or "(...)"); everything else stays.
    [[nodiscard]] static std::string WithoutSqlValues(std::string_view text);
};

}  // namespace wrenhold::core::diagnostics
