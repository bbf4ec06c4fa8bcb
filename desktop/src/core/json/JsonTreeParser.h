#pragma once

#include <boost/json/parse_options.hpp>
#include <boost/json/value.hpp>
#include <boost/system/error_code.hpp>

#include <cstddef>
#include <memory>
#include <string_view>

// Builds a Boost.JSON value from text given piece by piece, as Boost.JSON's stream parser does, but
// reads every number that is not a whole one with a correctly rounded conversion: Boost.JSON 1.81's
// own conversion can be one step off in the last bit, so that a number written in its shortest form
// would not read back as the same double. Whole numbers stay exact 64-bit integers. Only the JSON
// text reader uses it.
namespace wrenhold::core::json_tree {

class TreeParser {
public:
    explicit TreeParser(const boost::json::parse_options& options);
    TreeParser(const TreeParser&) = delete;
    TreeParser& operator=(const TreeParser&) = delete;
    ~TreeParser();

    // Parses the next piece; more text follows. Gives how much of the piece was used, which on a
    // syntax error is where the error is; text beyond one whole value is an error too.
    std::size_t Write(std::string_view piece, boost::system::error_code& error);

    // Ends the text; an unfinished value is an error.
    void Finish(boost::system::error_code& error);

    // The value parsed; only after Finish without an error.
    [[nodiscard]] boost::json::value Release();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace wrenhold::core::json_tree
