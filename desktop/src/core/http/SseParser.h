#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wrenhold::core::http {

// One event of a server-sent event stream.
struct SseEvent {
    // The type from the event's "event:" line; none when it had none.
    std::optional<std::string> Name;
    // The event's data lines joined with LF.
    std::string Data;

    friend bool operator==(const SseEvent&, const SseEvent&) = default;
};

// Splits a server-sent event stream into events as its bytes arrive, in pieces of any size.
//
// Lines end at LF, CR or CR LF; a UTF-8 byte-order mark at the start is skipped. An empty line
// dispatches the pending event when it has data, and clears the pending name and data either way.
// "event:" sets the name (trimmed); "data:" adds a data line (its leading white space removed);
// lines that start with ":" are comments. Every other line is ignored: the "id" and "retry" fields,
// field names in another case and lines without a colon.
//
// A line may be at most MaxLineBytes long (without its line end), and an event's data, its lines
// joined, at most MaxEventBytes: a stream beyond either is no stream this program reads, and would
// otherwise be held in memory without end. Beyond them, Feed throws HttpException, and the parser
// is of no further use.
class SseParser {
public:
    static constexpr std::size_t MaxLineBytes = 1024 * 1024;
    static constexpr std::size_t MaxEventBytes = 4 * 1024 * 1024;

    // Takes the next bytes of the stream; gives the events they complete, in order.
    [[nodiscard]] std::vector<SseEvent> Feed(std::string_view bytes);

    // The stream has ended: gives the last event when data is still pending.
    [[nodiscard]] std::optional<SseEvent> Finish();

private:
    void Line(std::string_view line, std::vector<SseEvent>& events);
    std::optional<SseEvent> Dispatch();

    std::string partial_;
    // How much of a leading byte-order mark has been seen, until the stream has started.
    std::size_t bomMatched_ = 0;
    bool started_ = false;
    bool afterCr_ = false;
    std::optional<std::string> name_;
    std::vector<std::string> data_;
    // The length of the pending event's data, its lines joined.
    std::size_t dataBytes_ = 0;
};

}  // namespace wrenhold::core::http
