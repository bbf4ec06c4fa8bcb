#pragma once

#include "core/json/JsonPath.h"
#include "core/runtime/CancelToken.h"

#include <boost/json/value.hpp>

#include <string>
#include <string_view>

// Reading and writing JSON text around Boost.JSON values. Only code that reads or writes JSON
// includes this header.
namespace wrenhold::core {

struct JsonReadOptions {
    bool AllowComments = false;
    bool AllowTrailingCommas = false;
    int MaxDepth = 64;
};

// Parses one JSON value. A whole number is an exact 64-bit integer (unsigned above the signed range);
// any other number is the double nearest to it, so that a number in the shortest form the writers
// give reads back as the same double. Text that is not UTF-8, malformed, nested too deep or followed
// by more than white space (and comments, when allowed) fails with a JsonReadError that names the
// place.
// A long text is parsed piece by piece, and a cancelled token ends the parse between two pieces
// with OperationCanceledException.
[[nodiscard]] boost::json::value ParseJson(std::string_view text, const JsonReadOptions& options,
                                           const CancelToken& token = {});

// A JsonReadError for the value at `path` of `text`, with its line and position.
[[noreturn]] void ThrowJsonValueError(std::string_view text, const JsonPath& path, const std::string& reason);

struct JsonWriteOptions {
    std::string_view NewLine = "\n";
    int IndentSize = 2;
};

// Writes the value indented, one member or element per line, with the given line breaks; text is
// escaped minimally (quotation mark, reverse solidus and control characters), numbers in the
// shortest form that reads back the same. A number that is not finite cannot be written. Values
// nested to any depth are written; the writer keeps its place in a list of its own, not on the stack.
[[nodiscard]] std::string WriteIndentedJson(const boost::json::value& value, const JsonWriteOptions& options);

// The same value on one line with no spaces, for raw values and JSON kept in database columns.
[[nodiscard]] std::string WriteCompactJson(const boost::json::value& value);

}  // namespace wrenhold::core
