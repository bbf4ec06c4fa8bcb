#include "core/json/JsonText.h"

#include "core/json/JsonReadError.h"
#include "core/json/JsonScan.h"
#include "core/json/JsonTreeParser.h"
#include "core/text/Text.h"

#include <fmt/format.h>

#include <cmath>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace wrenhold::core {
namespace {

[[noreturn]] void ThrowAt(std::string_view text, std::size_t offset, const std::string& reason) {
    const auto place = json_scan::LineColumnOf(text, offset);
    throw JsonReadError(reason, FormatJsonPath(json_scan::PathAt(text, offset)), place.Line, place.BytePositionInLine);
}

std::string SyntaxReason(const boost::system::error_code& error) {
    return fmt::format("The JSON could not be read ({}).", error.message());
}

// How much of a text the parser reads between two looks at the cancellation token: a few
// milliseconds of parsing.
constexpr std::size_t ParsePiece = std::size_t{1} << 20;

class Writer {
public:
    Writer(const JsonWriteOptions& options, bool indented) : options_(options), indented_(indented) {}

    // Walks the value with a list of the objects and arrays open rather than by recursion, so that
    // no depth of nesting can exhaust the stack.
    void Write(const boost::json::value& root) {
        Begin(root);
        while (!open_.empty()) {
            Open& top = open_.back();
            const int depth = static_cast<int>(open_.size());
            const boost::json::value* next = nullptr;
            if (top.Container->is_object()) {
                const boost::json::object& object = top.Container->get_object();
                if (top.Next < object.size()) {
                    const boost::json::key_value_pair& member = object.begin()[top.Next];
                    Separator(top.Next == 0, depth);
                    String(member.key());
                    out_ += indented_ ? ": " : ":";
                    next = &member.value();
                }
            } else {
                const boost::json::array& array = top.Container->get_array();
                if (top.Next < array.size()) {
                    Separator(top.Next == 0, depth);
                    next = &array[top.Next];
                }
            }
            if (next == nullptr) {
                Close(top.Container->is_object() ? '}' : ']', depth - 1);
                open_.pop_back();
            } else {
                ++top.Next;  // before Begin, which may move the list
                Begin(*next);
            }
        }
    }

    std::string Take() { return std::move(out_); }

private:
    // An object or array being written, and which of its members or elements comes next.
    struct Open {
        const boost::json::value* Container;
        std::size_t Next = 0;
    };

    // Writes a value that holds no other whole, or the opening of one that does, which stays open.
    void Begin(const boost::json::value& value) {
        switch (value.kind()) {
            case boost::json::kind::object:
                if (value.get_object().empty()) {
                    out_ += "{}";
                } else {
                    out_ += '{';
                    open_.push_back({&value});
                }
                break;
            case boost::json::kind::array:
                if (value.get_array().empty()) {
                    out_ += "[]";
                } else {
                    out_ += '[';
                    open_.push_back({&value});
                }
                break;
            case boost::json::kind::string: String(value.get_string()); break;
            case boost::json::kind::int64: fmt::format_to(std::back_inserter(out_), "{}", value.get_int64()); break;
            case boost::json::kind::uint64: fmt::format_to(std::back_inserter(out_), "{}", value.get_uint64()); break;
            case boost::json::kind::double_: Double(value.get_double()); break;
            case boost::json::kind::bool_: out_ += value.get_bool() ? "true" : "false"; break;
            case boost::json::kind::null: out_ += "null"; break;
        }
    }

    void Separator(bool first, int depth) {
        if (!first) out_ += ',';
        NewLine(depth);
    }

    void Close(char bracket, int depth) {
        NewLine(depth);
        out_ += bracket;
    }

    void NewLine(int depth) {
        if (!indented_) return;
        out_ += options_.NewLine;
        out_.append(static_cast<std::size_t>(depth * options_.IndentSize), ' ');
    }

    // Appends the runs of characters that need no escape whole, since most texts have none.
    void String(std::string_view text) {
        out_ += '"';
        std::size_t run = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const std::string_view escape = Escape(text[i]);
            if (escape.empty()) continue;
            out_.append(text, run, i - run);
            if (escape == "u") fmt::format_to(std::back_inserter(out_), "\\u{:04X}", static_cast<unsigned>(text[i]));
            else out_ += escape;
            run = i + 1;
        }
        out_.append(text, run);
        out_ += '"';
    }

    // The escape a character is written with: empty when it stands as it is, "u" for one written by
    // its code.
    static std::string_view Escape(char c) {
        switch (c) {
            case '"': return "\\\"";
            case '\\': return "\\\\";
            case '\b': return "\\b";
            case '\f': return "\\f";
            case '\n': return "\\n";
            case '\r': return "\\r";
            case '\t': return "\\t";
            default: return static_cast<unsigned char>(c) < 0x20U ? "u" : "";
        }
    }

    void Double(double number) {
        if (!std::isfinite(number)) throw std::invalid_argument("A number that is not finite cannot be written as JSON.");
        out_ += fmt::format("{}", number);
    }

    const JsonWriteOptions& options_;
    bool indented_;
    std::vector<Open> open_;
    std::string out_;
};

}  // namespace

boost::json::value ParseJson(std::string_view text, const JsonReadOptions& options, const CancelToken& token) {
    if (const auto bad = text::FirstInvalidUtf8(text)) ThrowAt(text, *bad, "The text is not UTF-8.");

    boost::json::parse_options parseOptions;
    parseOptions.allow_comments = options.AllowComments;
    parseOptions.allow_trailing_commas = options.AllowTrailingCommas;
    parseOptions.max_depth = static_cast<std::size_t>(options.MaxDepth);
    json_tree::TreeParser parser(parseOptions);

    boost::system::error_code error;
    for (std::size_t start = 0; start < text.size(); start += ParsePiece) {
        token.ThrowIfCancellationRequested();
        const std::size_t used = parser.Write(text.substr(start, ParsePiece), error);
        if (error) ThrowAt(text, start + used, SyntaxReason(error));
    }
    parser.Finish(error);
    if (error) ThrowAt(text, text.size(), SyntaxReason(error));
    return parser.Release();
}

void ThrowJsonValueError(std::string_view text, const JsonPath& path, const std::string& reason) {
    const auto offset = json_scan::ValueOffset(text, path);
    const auto place = offset ? json_scan::LineColumnOf(text, *offset) : json_scan::LineColumn{};
    throw JsonReadError(reason, FormatJsonPath(path), place.Line, place.BytePositionInLine);
}

std::string WriteIndentedJson(const boost::json::value& value, const JsonWriteOptions& options) {
    Writer writer(options, true);
    writer.Write(value);
    return writer.Take();
}

std::string WriteCompactJson(const boost::json::value& value) {
    const JsonWriteOptions options;
    Writer writer(options, false);
    writer.Write(value);
    return writer.Take();
}

}  // namespace wrenhold::core
