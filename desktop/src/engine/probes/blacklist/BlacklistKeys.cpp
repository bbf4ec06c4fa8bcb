#include "engine/probes/blacklist/BlacklistKeys.h"

#include "core/text/Text.h"

namespace wrenhold::ondrel {
namespace {

constexpr std::string_view KeyPrefix = "ondrel-list-key:";

}  // namespace

std::string BlacklistKeys::Key(std::string_view keyName) {
    return std::string(KeyPrefix) + text::ToLower(text::Trim(keyName));
}

std::optional<std::string> BlacklistKeys::Get(std::string_view keyName, const core::CancelToken& token) const {
    return store_.Get(Key(keyName), token);
}

}  // namespace wrenhold::ondrel
