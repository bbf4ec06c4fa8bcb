#include "core/identity/AzureCliCredential.h"

#include "core/identity/AuthenticationFailed.h"
#include "core/process/ChildProcess.h"
#include "core/identity/TokenAnswer.h"
#include "core/identity/TokenScopes.h"
#include "core/runtime/CancelSource.h"
#include "core/runtime/OperationCanceledException.h"
#include "core/text/Text.h"

#include <fmt/format.h>

#include <cerrno>
#include <optional>
#include <stdexcept>

namespace wrenhold::core::identity {

using process::ProcessOutput;
using process::ProcessStartException;
using process::RunProcessAsync;

namespace {

constexpr std::string_view DefaultSuffix = "/.default";
// What the tool says is quoted in the message up to this length.
constexpr std::size_t ComplaintUnits = 400;

// The tool says one of these when nobody is signed in, or the sign-in has run out.
bool AsksForLogin(std::string_view errors) {
    return errors.find("az login") != std::string_view::npos || errors.find("az account set") != std::string_view::npos;
}

// The tool's own words, to sit inside a sentence: the first line that starts with "ERROR: " (the tool
// prints warnings before it), else the first line that says anything; without the prefix or a full stop.
std::string Complaint(std::string_view errors) {
    std::optional<std::string_view> first;
    std::optional<std::string_view> error;
    while (!errors.empty() && !error) {
        const std::size_t end = errors.find('\n');
        const std::string_view line = text::Trim(errors.substr(0, end));
        errors = end == std::string_view::npos ? std::string_view() : errors.substr(end + 1);
        if (line.starts_with("ERROR:")) error = text::Trim(line.substr(6));
        if (!first && !line.empty()) first = line;
    }
    std::string_view words = error.value_or(first.value_or(""));
    while (words.ends_with('.')) words.remove_suffix(1);
    if (words.empty()) return "it gave no reason";
    return std::string(text::CutUtf16(words, ComplaintUnits));
}

}  // namespace

AzureCliCredential::AzureCliCredential(AzureCliCredentialOptions options) : options_(std::move(options)) {
    if (options_.TenantId && !text::IsBlank(*options_.TenantId)) CheckTenantId(text::Trim(*options_.TenantId));
}

std::vector<std::string> AzureCliCredential::Arguments(const TokenRequestContext& request) const {
    const std::string& scope = SingleScope(request.Scopes);
    std::vector<std::string> arguments = {"account", "get-access-token", "--output", "json"};
    if (scope.ends_with(DefaultSuffix)) {
        arguments.insert(arguments.end(), {"--resource", ScopeToResource(scope)});
    } else {
        arguments.insert(arguments.end(), {"--scope", scope});
    }
    if (auto tenant = ResolveTenant(request.TenantId, options_.TenantId, options_.AdditionallyAllowedTenants)) {
        arguments.insert(arguments.end(), {"--tenant", std::move(*tenant)});
    }
    return arguments;
}

boost::asio::awaitable<AccessToken> AzureCliCredential::GetTokenAsync(TokenRequestContext request, CancelToken token) {
    std::vector<std::string> command = Arguments(request);
    command.insert(command.begin(), options_.Settings.AzExecutable);
    const std::chrono::seconds timeout = options_.ProcessTimeout;

    CancelSource limit{token};
    limit.CancelAfter(timeout);
    ProcessOutput result;
    try {
        result = co_await RunProcessAsync(std::move(command), limit.Token());
    } catch (const ProcessStartException& failure) {
        if (failure.code().value() != ENOENT && failure.code().value() != EACCES) throw;
        throw CredentialUnavailableException(
            "The Azure command-line tool (az) was not found. Install it and run az login, or sign in with the "
            "browser instead.",
            std::current_exception());
    } catch (const OperationCanceledException&) {
        if (token.IsCancellationRequested()) throw;
        throw AuthenticationFailedException(fmt::format(
            "The Azure command-line tool did not give a token within {} seconds, so it was stopped. Check that "
            "\"az account get-access-token\" works in a terminal, then try again.",
            timeout.count()));
    }
    if (result.ExitCode != 0) {
        if (AsksForLogin(result.Errors)) {
            throw CredentialUnavailableException(
                "The Azure command-line tool is not signed in. Run az login in a terminal, then try again.");
        }
        throw AuthenticationFailedException(fmt::format(
            "The Azure command-line tool could not give a token: {}. Run az login in a terminal, then try again.",
            Complaint(result.Errors)));
    }
    try {
        TokenAnswer answer = ParseCliAnswer(result.Output);
        co_return AccessToken{std::move(answer.AccessToken), answer.ExpiresOn};
    } catch (const std::runtime_error& failure) {
        throw AuthenticationFailedException(fmt::format(
            "The Azure command-line tool gave an answer that cannot be read ({}). Update the tool, then try again.",
            failure.what()));
    }
}

}  // namespace wrenhold::core::identity
