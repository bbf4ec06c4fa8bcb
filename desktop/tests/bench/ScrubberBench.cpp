// Scrubbing texts built to make a backtracking matcher slow: each repeats the start of a secret or
// of a quoted SQL value that is never closed, then ends in a few closing characters, so that no
// matcher can rule a match out before it starts. Built with the project, run by hand:
//   build/desktop/tests/bench/scrubber_bench
// Every shape takes well under 100 ms at 1 MiB; the 64 KiB runs show that the time grows linearly.
#include "core/diagnostics/SecretScrubber.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace {

using wrenhold::core::diagnostics::SecretScrubber;

// The unit repeated until the text holds `kibibytes` KiB, then the closing characters.
std::string Hostile(std::string_view unit, std::int64_t kibibytes) {
    const auto size = static_cast<std::size_t>(kibibytes) * 1024U;
    std::string text;
    text.reserve(size + unit.size() + 64U);
    while (text.size() < size) text += unit;
    return text + "@ \" -----END PRIVATE KEY-----";
}

void Scrub(benchmark::State& state, std::string_view unit) {
    const std::string text = Hostile(unit, state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(SecretScrubber::Scrub(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}

}  // namespace

#define SCRUB_SHAPE(name, unit) \
    BENCHMARK_CAPTURE(Scrub, name, unit)->Arg(64)->Arg(1024)->Unit(benchmark::kMillisecond)

SCRUB_SHAPE(plain_log_text, "GET https://example.org/api?page=2&size=50 -> 200 in 35 ms; user=ann, status: ok. ");
SCRUB_SHAPE(sql_conversion_value, "converting the int value '");
SCRUB_SHAPE(sql_duplicate_key, "The duplicate key value is (");
SCRUB_SHAPE(sql_truncated_value, "Truncated value: '");
SCRUB_SHAPE(password_keys, "password=");
SCRUB_SHAPE(quoted_password_keys, "Password = \"");
SCRUB_SHAPE(url_user_and_colon, "https://a:");
SCRUB_SHAPE(bearer_words, "Bearer ");
SCRUB_SHAPE(upper_case_bearers, "BEARER x ");
SCRUB_SHAPE(authorization_headers, "Authorization: ");
SCRUB_SHAPE(web_token_starts, "eyJabcde.fghij-");
SCRUB_SHAPE(json_secret_members, "{\"password\":\"\\");
SCRUB_SHAPE(named_secret_keys, "dbPassword db_token x.secret ");
SCRUB_SHAPE(private_key_starts, "-----BEGIN PRIVATE KEY-----");
SCRUB_SHAPE(malformed_bytes, "Bearer \xFF x ");
BENCHMARK_MAIN();
