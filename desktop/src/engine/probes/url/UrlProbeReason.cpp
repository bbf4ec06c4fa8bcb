#include "engine/probes/url/UrlProbe.h"

#include "core/UserException.h"
#include "core/diagnostics/SecretScrubber.h"

#include <exception>

namespace wrenhold::ondrel {

namespace {

// The message of the innermost error: the inner error of a user-worded one, or a nested one.
std::string InnermostMessage(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        if (const auto* user = dynamic_cast<const core::UserException*>(&e); user != nullptr && user->Inner()) {
            return InnermostMessage(user->Inner());
        }
        if (const auto* nested = dynamic_cast<const std::nested_exception*>(&e); nested != nullptr && nested->nested_ptr()) {
            return InnermostMessage(nested->nested_ptr());
        }
        return e.what();
    } catch (...) {
        return "An error of an unknown kind occurred";
    }
}

}  // namespace

std::string UrlProbe::Reason(const std::exception_ptr& error) { return Reason(InnermostMessage(error)); }

std::string UrlProbe::Reason(std::string_view message) {
    while (message.ends_with('.')) {
        message.remove_suffix(1);
    }
    return core::diagnostics::SecretScrubber::Scrub(std::string(message) + ".");
}

}  // namespace wrenhold::ondrel
