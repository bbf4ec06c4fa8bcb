#include "core/json/JsonTreeParser.h"

#include <boost/json/basic_parser_impl.hpp>
#include <boost/json/error.hpp>
#include <boost/json/value_stack.hpp>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

namespace wrenhold::core::json_tree {
namespace {

using boost::json::string_view;
using boost::system::error_code;

// The double nearest to the decimal text, rounded to even on a tie. `approximate` is Boost.JSON's
// own reading of it, which only tells the direction of a number beyond the range of doubles:
// beyond the largest it is infinite, below the smallest it is zero, each with its sign, as IEEE
// rounding gives.
double Exact(std::string_view text, double approximate) {
    double value = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (failure == std::errc::result_out_of_range) {
        return std::copysign(std::fabs(approximate) >= 1 ? std::numeric_limits<double>::infinity() : 0.0, approximate);
    }
    // The parser has checked the grammar, so from_chars reads the whole text; should it ever not,
    // Boost.JSON's reading is still a number close to it.
    return failure == std::errc{} && end == text.data() + text.size() ? value : approximate;
}

// Boost.JSON's own tree-building handler, but for numbers with a fraction or an exponent.
class Handler {
public:
    static constexpr std::size_t max_object_size = boost::json::object::max_size();
    static constexpr std::size_t max_array_size = boost::json::array::max_size();
    static constexpr std::size_t max_key_size = boost::json::string::max_size();
    static constexpr std::size_t max_string_size = boost::json::string::max_size();

    Handler() { stack_.reset(); }

    bool on_document_begin(error_code&) { return true; }
    bool on_document_end(error_code&) { return true; }
    bool on_object_begin(error_code&) { return true; }
    bool on_object_end(std::size_t n, error_code&) {
        stack_.push_object(n);
        return true;
    }
    bool on_array_begin(error_code&) { return true; }
    bool on_array_end(std::size_t n, error_code&) {
        stack_.push_array(n);
        return true;
    }
    bool on_key_part(string_view s, std::size_t, error_code&) {
        stack_.push_chars(s);
        return true;
    }
    bool on_key(string_view s, std::size_t, error_code&) {
        stack_.push_key(s);
        return true;
    }
    bool on_string_part(string_view s, std::size_t, error_code&) {
        stack_.push_chars(s);
        return true;
    }
    bool on_string(string_view s, std::size_t, error_code&) {
        stack_.push_string(s);
        return true;
    }
    // A number split between two pieces arrives in parts; the last part comes with its value.
    bool on_number_part(string_view s, error_code&) {
        number_.append(s.data(), s.size());
        return true;
    }
    bool on_int64(std::int64_t i, string_view, error_code&) {
        number_.clear();
        stack_.push_int64(i);
        return true;
    }
    bool on_uint64(std::uint64_t u, string_view, error_code&) {
        number_.clear();
        stack_.push_uint64(u);
        return true;
    }
    bool on_double(double d, string_view s, error_code&) {
        if (number_.empty()) {
            stack_.push_double(Exact({s.data(), s.size()}, d));
        } else {
            number_.append(s.data(), s.size());
            stack_.push_double(Exact(number_, d));
            number_.clear();
        }
        return true;
    }
    bool on_bool(bool b, error_code&) {
        stack_.push_bool(b);
        return true;
    }
    bool on_null(error_code&) {
        stack_.push_null();
        return true;
    }
    bool on_comment_part(string_view, error_code&) { return true; }
    bool on_comment(string_view, error_code&) { return true; }

    boost::json::value Release() { return stack_.release(); }

private:
    boost::json::value_stack stack_;
    std::string number_;
};

}  // namespace

struct TreeParser::Impl {
    explicit Impl(const boost::json::parse_options& options) : Parser(options) {}

    boost::json::basic_parser<Handler> Parser;
};

TreeParser::TreeParser(const boost::json::parse_options& options) : impl_(std::make_unique<Impl>(options)) {}

TreeParser::~TreeParser() = default;

std::size_t TreeParser::Write(std::string_view piece, error_code& error) {
    const std::size_t used = impl_->Parser.write_some(true, piece.data(), piece.size(), error);
    if (!error && used < piece.size()) {
        error = boost::json::error::extra_data;
        impl_->Parser.fail(error);
    }
    return used;
}

void TreeParser::Finish(error_code& error) { impl_->Parser.write_some(false, nullptr, 0, error); }

boost::json::value TreeParser::Release() { return impl_->Parser.handler().Release(); }

}  // namespace wrenhold::core::json_tree
