#include "core/http/SseParser.h"

#include "core/http/HttpException.h"
#include "core/text/Text.h"

#include <curl/curl.h>
#include <fmt/format.h>

namespace wrenhold::core::http {

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// A line or an event beyond its bound, `what` being "a line" or "an event".
[[noreturn]] void RefuseLarger(std::string_view what, std::size_t bound) {
    throw HttpException(fmt::format("The server sent an event stream with {} larger than {} MB. Check the address it is "
                                    "reached at.",
                                    what, bound / (1024 * 1024)),
                        static_cast<int>(CURLE_FILESIZE_EXCEEDED));
}

}  // namespace

std::vector<SseEvent> SseParser::Feed(std::string_view bytes) {
    std::vector<SseEvent> events;
    for (const char c : bytes) {
        if (!started_) {
            if (c == ByteOrderMark[bomMatched_]) {
                started_ = ++bomMatched_ == ByteOrderMark.size();
                continue;
            }
            // Not a byte-order mark after all: what looked like its start is text.
            started_ = true;
            partial_.append(ByteOrderMark.substr(0, bomMatched_));
        }
        if (c == '\n' && afterCr_) {
            afterCr_ = false;  // the LF of a CR LF pair
            continue;
        }
        afterCr_ = c == '\r';
        if (c == '\n' || c == '\r') {
            Line(partial_, events);
            partial_.clear();
        } else if (partial_.size() < MaxLineBytes) {
            partial_ += c;
        } else {
            RefuseLarger("a line", MaxLineBytes);
        }
    }
    return events;
}

std::optional<SseEvent> SseParser::Finish() {
    // A last line without its line end still counts; not being empty, it dispatches nothing itself.
    if (!partial_.empty()) {
        std::vector<SseEvent> none;
        Line(partial_, none);
        partial_.clear();
    }
    return Dispatch();
}

void SseParser::Line(std::string_view line, std::vector<SseEvent>& events) {
    if (line.empty()) {
        if (std::optional<SseEvent> event = Dispatch()) {
            events.push_back(std::move(*event));
        }
    } else if (line.starts_with("event:")) {
        name_ = std::string(text::Trim(line.substr(6)));
    } else if (line.starts_with("data:")) {
        const std::string_view data = text::TrimStart(line.substr(5));
        dataBytes_ += data.size() + (data_.empty() ? 0 : 1);
        if (dataBytes_ > MaxEventBytes) {
            RefuseLarger("an event", MaxEventBytes);
        }
        data_.emplace_back(data);
    }
}

std::optional<SseEvent> SseParser::Dispatch() {
    std::optional<SseEvent> event;
    if (!data_.empty()) {
        event.emplace();
        event->Name = std::move(name_);
        for (std::size_t i = 0; i < data_.size(); ++i) {
            if (i > 0) {
                event->Data += '\n';
            }
            event->Data += data_[i];
        }
    }
    name_.reset();
    data_.clear();
    dataBytes_ = 0;
    return event;
}

}  // namespace wrenhold::core::http
