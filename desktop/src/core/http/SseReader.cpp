#include "core/http/SseReader.h"

#include "core/http/HttpAnswerTooLargeException.h"

namespace wrenhold::core::http {

SseReader::SseReader(HttpResponse response, std::size_t maxStreamBytes)
    : response_(std::move(response)), maxStreamBytes_(maxStreamBytes) {}

boost::asio::awaitable<std::optional<SseEvent>> SseReader::NextAsync(CancelToken token) {
    while (ready_.empty() && !ended_) {
        if (beyondBound_) {
            // Every event within the bound has been handed on; the rest goes with the connection.
            throw HttpAnswerTooLargeException(std::string(), maxStreamBytes_);
        }
        std::optional<std::string> piece = co_await response_.ReadChunkAsync(token);
        if (piece) {
            std::string_view within(*piece);
            if (within.size() > maxStreamBytes_ - received_) {
                within = within.substr(0, maxStreamBytes_ - received_);
                beyondBound_ = true;
            }
            received_ += within.size();
            for (SseEvent& event : parser_.Feed(within)) {
                ready_.push_back(std::move(event));
            }
        } else {
            ended_ = true;
            if (std::optional<SseEvent> last = parser_.Finish()) {
                ready_.push_back(std::move(*last));
            }
        }
    }
    if (ready_.empty()) {
        co_return std::nullopt;
    }
    SseEvent event = std::move(ready_.front());
    ready_.pop_front();
    co_return event;
}

}  // namespace wrenhold::core::http
