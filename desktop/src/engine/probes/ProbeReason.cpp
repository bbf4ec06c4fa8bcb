#include "engine/probes/ProbeReason.h"

#include "core/UserException.h"
#include "core/diagnostics/SecretScrubber.h"

namespace wrenhold::ondrel {
namespace {

// The cause the error carries, or none.
std::exception_ptr InnerOf(const std::exception& error) {
    if (const auto* user = dynamic_cast<const core::UserException*>(&error); user != nullptr && user->Inner()) {
        return user->Inner();
    }
    if (const auto* nested = dynamic_cast<const std::nested_exception*>(&error)) return nested->nested_ptr();
    return nullptr;
}

// The message of the innermost error below this one. A cause that is no std::exception has no
// message, so the last error that has one speaks.
std::string InnermostMessage(const std::exception& error) {
    std::string message = error.what();
    for (std::exception_ptr inner = InnerOf(error); inner;) {
        try {
            std::rethrow_exception(inner);
        } catch (const std::exception& cause) {
            message = cause.what();
            inner = InnerOf(cause);
        } catch (...) {
            inner = nullptr;
        }
    }
    return message;
}

}  // namespace

std::string EndSentence(std::string_view text) {
    while (text.ends_with('.')) text.remove_suffix(1);
    std::string sentence(text);
    sentence += '.';
    return sentence;
}

std::string ReasonOf(std::string_view message) {
    return core::diagnostics::SecretScrubber::Scrub(EndSentence(message));
}

std::string ProbeReason(const std::exception& error) { return ReasonOf(InnermostMessage(error)); }

}  // namespace wrenhold::ondrel
