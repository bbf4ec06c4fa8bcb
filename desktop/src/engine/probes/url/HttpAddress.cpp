#include "engine/probes/url/HttpAddress.h"

#include "core/text/Text.h"
#include "engine/project/OndrelException.h"

// GCC 12 reports false null dereferences in Boost.URL's views once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>
#include <boost/url/url_view.hpp>
#pragma GCC diagnostic pop

namespace wrenhold::ondrel {

namespace {

bool IsHttp(const boost::urls::url_view& url) {
    const std::string scheme = text::ToLower(url.scheme());
    return (scheme == "http" || scheme == "https") && url.has_authority() && !url.host().empty();
}

std::string WithoutUserInfo(boost::urls::url url) {
    url.remove_userinfo();
    url.remove_fragment();
    return std::string(url.buffer());
}

}  // namespace

std::string HttpAddress::Absolute(std::string_view address) {
    const auto parsed = boost::urls::parse_absolute_uri(address);
    if (!parsed || !IsHttp(*parsed)) {
        throw OndrelException("The address \"" + std::string(address) +
                              "\" is not an absolute http or https address. Correct it in the project file.");
    }
    return WithoutUserInfo(boost::urls::url(*parsed));
}

HttpOrigin HttpAddress::OriginOf(std::string_view absolute) {
    const auto parsed = boost::urls::parse_absolute_uri(absolute);
    if (!parsed) {
        return {};
    }
    HttpOrigin origin;
    origin.Scheme = text::ToLower(parsed->scheme());
    origin.Host = text::ToLower(parsed->host_address());
    origin.Port = parsed->has_port() ? parsed->port_number()
                                     : static_cast<std::uint16_t>(origin.Scheme == "https" ? 443 : 80);
    return origin;
}

std::variant<std::string, HttpAddress::Refusal> HttpAddress::Redirect(std::string_view current, std::string_view location) {
    const auto base = boost::urls::parse_absolute_uri(current);
    const auto reference = boost::urls::parse_uri_reference(text::Trim(location));
    boost::urls::url next;
    if (!base || !reference || boost::urls::resolve(*base, *reference, next).has_error()) {
        return Refusal{"its redirect address cannot be read."};
    }
    if (!IsHttp(next)) {
        return Refusal{"it redirects to an address that is neither http nor https, which is not followed."};
    }
    return WithoutUserInfo(std::move(next));
}

}  // namespace wrenhold::ondrel
