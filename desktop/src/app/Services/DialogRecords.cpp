#include "app/Services/DialogRecords.h"

#include "core/text/Text.h"

namespace wrenhold::desktop {

std::optional<SqlPasswordAnswer> SqlPasswordAnswer::From(std::string password, bool remember) {
    if (password.empty()) return std::nullopt;
    return SqlPasswordAnswer{std::move(password), remember};
}

std::optional<std::string> SecretAnswer(std::string typed) {
    if (text::IsBlank(typed)) return std::nullopt;
    return typed;
}

}  // namespace wrenhold::desktop
