#include "engine/probes/domain/RdapBase.h"

#include "core/text/Text.h"
#include "engine/project/OndrelException.h"

#include <boost/url/parse.hpp>
#include <fmt/format.h>

#include <cstdlib>

namespace wrenhold::ondrel {
namespace {

bool IsBase(std::string_view address) {
    const auto url = boost::urls::parse_absolute_uri(address);
    if (!url || !url->has_authority() || url->host().empty() || url->has_query() || url->has_fragment()) return false;
    const std::string_view scheme = url->scheme();
    return (text::EqualsIgnoreCase(scheme, "https") || text::EqualsIgnoreCase(scheme, "http")) &&
           url->encoded_path().ends_with('/');
}

}  // namespace

std::string RdapBase(const std::optional<std::string_view>& configured) {
    if (!configured || text::IsBlank(*configured)) return std::string(DefaultRdapBase);
    const std::string_view address = text::Trim(*configured);
    if (!IsBase(address)) {
        throw OndrelException(fmt::format(
            "{} is set to \"{}\", which is not an http or https address ending in \"/\". Set it to an RDAP base "
            "address such as {}, or remove it to use that one.",
            RdapBaseVariable, address, DefaultRdapBase));
    }
    return std::string(address);
}

std::string RdapBaseFromEnvironment() {
    const char* value = std::getenv(std::string(RdapBaseVariable).c_str());
    return RdapBase(value != nullptr ? std::optional<std::string_view>(value) : std::nullopt);
}

}  // namespace wrenhold::ondrel
