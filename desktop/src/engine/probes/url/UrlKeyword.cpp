#include "engine/probes/url/BodyText.h"
#include "engine/probes/url/UrlProbe.h"

#include "core/text/Text.h"

namespace wrenhold::ondrel {

boost::asio::awaitable<std::optional<std::string>> UrlProbe::KeywordProblemAsync(core::http::HttpResponse& response,
                                                                                 const OndrelMonitor& monitor,
                                                                                 core::CancelToken cancel) {
    const std::string keyword = monitor.Keyword.value_or("");
    BodyText body;
    while (!body.Full()) {
        std::optional<std::string> piece = co_await response.ReadChunkAsync(cancel);
        if (!piece) {
            body.End();
            break;
        }
        body.Add(*piece);
    }
    const bool found = text::FoldCase(body.Text()).find(text::FoldCase(keyword)) != std::string::npos;
    if (found != monitor.KeywordAbsent) {
        co_return std::nullopt;
    }
    if (monitor.KeywordAbsent) {
        co_return "the page has \"" + keyword + "\" on it, which it must not.";
    }
    co_return "the page does not have \"" + keyword + "\" on it.";
}

}  // namespace wrenhold::ondrel
