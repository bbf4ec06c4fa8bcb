#include "core/diagnostics/SecretRules.h"

#include "core/text/Text.h"

#include <array>
#include <string>
#include <string_view>

namespace wrenhold::core::diagnostics {
namespace {

using text::Regex;
using text::RegexOptions;

constexpr RegexOptions Caseless = RegexOptions::IgnoreCase | RegexOptions::UnicodeClasses;
constexpr RegexOptions CaseSensitive = RegexOptions::UnicodeClasses;

// A name ending in one of these is secret whatever comes before it: dbPassword, MYSQL_PASSWORD.
constexpr std::array<std::string_view, 3> SecretEndings = {"password", "passwd", "passphrase"};

// A name ending in one of these is secret when the word stands as the name's last part: after "_",
// "-" or ".", or capitalised after a lower-case letter or a digit (GITHUB_TOKEN, authToken). Run into
// a longer word ("mytoken") it is an ordinary word.
constexpr std::array<std::string_view, 3> SecretParts = {"token", "secret", "pwd"};

// Like SecretParts, and also secret as a whole name (access_key, X-Api-Key, aws_secret_access_key).
constexpr std::array<std::string_view, 15> SecretKeyParts = {
    "apikey",       "api_key",          "api-key",          "accesskey",       "access_key",
    "access-key",   "secretkey",        "secret_key",       "secret-key",      "privatekey",
    "private_key",  "private-key",      "subscriptionkey",  "subscription_key", "subscription-key"};

// Characters of a key name: word characters, dots and hyphens (db.password, X-Api-Key).
const std::string NameChar = R"([\p{L}\p{Mn}\p{Nd}\p{Pc}.\-])";

// The last part of a secret key name: one of the words above where it may stand, up to the end of
// the name. Matched from the word on, so that a search need only stop where such a word begins.
std::string SecretNameEnd() {
    const auto join = [](auto words) {
        std::string list;
        for (const std::string_view word : words) {
            if (!list.empty()) list += '|';
            list += word;
        }
        return list;
    };
    // The same words capitalised, after a lower-case letter or a digit; the capital is compared
    // exactly, whatever the pattern's case option.
    const auto capitalised = [](auto words) {
        std::string list;
        for (const std::string_view word : words) {
            if (!list.empty()) list += '|';
            list += "(?-i:" + text::ToUpper(word.substr(0, 1)) + ")" + std::string(word.substr(1));
        }
        return list;
    };
    return "(?:" + join(SecretEndings) + R"(|(?<=[_.\-])(?:)" + join(SecretParts) + "|" + join(SecretKeyParts) +
           R"()|(?<![\p{L}\p{Nd}])(?:)" + join(SecretKeyParts) + R"()|(?<=(?-i:[\p{Ll}\p{Nd}]))(?:)" +
           capitalised(SecretParts) + "|" + capitalised(SecretKeyParts) + "))(?!" + NameChar + ")";
}

std::vector<ScrubRule> MakeSecretRules() {
    const UnicodeClasses c;
    const std::string& s = c.Space;
    const std::string& h = c.LineSpace;
    std::vector<ScrubRule> rules;

    // A PEM private key: its BEGIN line, its body and its END line (or the rest of the text, when the
    // END line is missing) become the BEGIN line, "***" and the END line. It goes first, whole, so
    // that no later step leaves pieces of the key behind.
    const std::string label = "(?:[A-Z0-9]{1,16} ){0,3}PRIVATE KEY-----";
    rules.push_back({Regex("(?<begin>-----BEGIN " + label + ")(?:[^-]++|-++(?!END ))*+(?<end>-----END " + label + ")?",
                           CaseSensitive),
                     Replacement("${begin}***${end}")});

    // Authorization header: the name and separator stay; the scheme word and the credential go. The
    // Bearer and Basic credentials end at white space, a comma or a semicolon; after any other scheme
    // (Negotiate, Digest, SharedKey ...) a list of name=value parameters goes whole.
    const std::string quoted = R"("(?:[^"\\\r\n]++|\\[^\r\n])*+")";
    const std::string parameter = R"([A-Za-z0-9_\-]++)" + h + "*+=" + h + "*+(?:" + quoted + "|[^" + c.SpaceChars + ",]*+)";
    rules.push_back(
        {Regex("(?<name>" + c.WordStart + "Authorization" + s + "*[:=]" + s + "*)(?:(?:Bearer|Basic)" + s + "+[^" +
                   c.SpaceChars + ",;]+|" + R"([A-Za-z][A-Za-z0-9\-]*+)" + h + "++(?:" + parameter + "(?:" + h +
                   "*+," + h + "*+" + parameter + ")*+|[^" + c.SpaceChars + ",;]++)|[^" + c.SpaceChars + ",;]+)",
               Caseless),
         Replacement("${name}***")});

    // Cookie and Set-Cookie headers: the whole value, to the end of its line.
    rules.push_back({Regex("(?<name>" + c.WordStart + "Cookie" + h + "*:" + h + "*)[^" + c.LineEndChars + "]++",
                           Caseless),
                     Replacement("${name}***")});

    // A bare bearer token.
    rules.push_back({Regex(c.WordStart + "Bearer" + s + R"(+[A-Za-z0-9\-._~+/]+=*)", Caseless),
                     Replacement("Bearer ***")});

    // A JSON web token on its own (its signature may be empty). A start inside a part already read
    // would reach the same dot, or miss it, the same way; (*SKIP) resumes the search after that part.
    rules.push_back(
        {Regex(c.WordStart + R"(eyJ[A-Za-z0-9_-]{5,}+(*SKIP)\.[A-Za-z0-9_-]{5,}+(*SKIP)\.[A-Za-z0-9_-]*+)",
               CaseSensitive),
         Replacement("***")});

    // The password in a URL's user information. It runs to the last "@" before the host, so it may
    // hold "@" and "/" itself; it never spans white space or another "://". Digits followed by "/"
    // are a port (https://host:8443/p@x), not a password.
    const std::string start = "(?<start>://[^/" + c.SpaceChars + ":@]++:)(?![0-9]++/)";
    const std::string segment = "[^" + c.SpaceChars + "@/]*+";
    rules.push_back({Regex(start + "(?:(?:[^" + c.SpaceChars + "@:]++|:(?!//))++@|@(?=" + segment + "@))(?:" + segment +
                               "@)*+",
                           CaseSensitive),
                     Replacement("${start}***@")});

    // A secret-named JSON member with a string value: one of the listed names, or a name ending in a
    // secret word. The value's loop is possessive: its two branches never overlap, so giving
    // characters back could never lead to a match, and PCRE2 then keeps no backtracking point per
    // character of a long value.
    rules.push_back(
        {Regex(R"("(?<key>password|pwd|secret|clientSecret|client_secret|token|accessToken|access_token|)"
               R"(refreshToken|refresh_token|id_token|apiKey|api_key|value|)" +
                   NameChar + "*?" + SecretNameEnd() + ")\"" + s + "*:" + s +
                   R"(*"(?:[^"\\]++|\\[^\n])*+")",
               Caseless),
         Replacement(R"("${key}":"***")")});

    // A secret-named key=value pair: connection-string members and query parameters; or a key whose
    // name ends in a secret word, then "=" or ":" (DbPassword=, MYSQL_PASSWORD=, password: x,
    // X-Api-Key: k). One pattern, so that a value masked under one name is not masked again under
    // the other. A name of the second kind is matched from its last part on; what comes before stays.
    const std::string value = R"((?:"[^"]*"|'[^']*'|[^;)" + c.SpaceChars + R"(&"',]+))";
    const std::string gap = s + "?";
    const std::string listedKey = c.WordStart + "(?:password|pwd|account" + gap + "key|shared" + gap + "access" + gap +
                                  "key|shared" + gap + "access" + gap + "signature|client" + gap +
                                  "secret|client_secret|access" + gap + "token|access_token|refresh" + gap +
                                  "token|refresh_token|id_token|api" + gap +
                                  "key|api_key|token|secret|sig|code_verifier|code)" + s + "*=" + s + "*";
    const std::string namedKey = SecretNameEnd() + "(?:" + s + "*=" + s + "*|" + h + "*:" + h + "*)";
    rules.push_back({Regex("(?<key>" + listedKey + "|" + namedKey + ")" + value, Caseless), Replacement("${key}***")});
    return rules;
}

}  // namespace

const std::vector<ScrubRule>& SecretRules() {
    static const std::vector<ScrubRule> rules = MakeSecretRules();
    return rules;
}

}  // namespace wrenhold::core::diagnostics
