#include "core/http/AddressParts.h"

#include "core/text/Text.h"

// GCC 12 reports false null dereferences in Boost.URL's views once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/url/parse.hpp>
#include <boost/url/url_view.hpp>
#pragma GCC diagnostic pop

namespace wrenhold::core::http {

std::optional<AddressParts> PartsOf(std::string_view address) {
    const auto parsed = boost::urls::parse_uri(address);
    if (!parsed) return std::nullopt;
    const boost::urls::url_view& url = *parsed;
    AddressParts parts;
    parts.Scheme = text::ToLower(url.scheme());
    if (url.has_authority()) parts.Host = text::ToLower(url.encoded_host());
    parts.Path = url.encoded_path();
    if (parts.Path.empty() && url.has_authority()) parts.Path = "/";
    return parts;
}

}  // namespace wrenhold::core::http
