#pragma once

#include "sql/SqlParameter.h"
#include "sql/SqlReader.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wrenhold::ondrel {

// The values of the history store's statements, typed and sized by the role they play, and its lists
// of names as JSON columns. Texts are cut to their width, counted in UTF-16 units without splitting a
// character, whether they are written or only filter: a filter on a long name then compares the same
// leading characters that a write stored. Every time is UTC, as the store keeps it.
struct StoreValues {
    static constexpr std::size_t KeyWidth = 400;    // a monitor key
    static constexpr std::size_t NameWidth = 256;   // a project name, window name or author
    static constexpr std::size_t TitleWidth = 200;  // an incident title
    static constexpr std::size_t NoteWidth = 4000;  // an incident note

    // nvarchar(width) holding at most the text's first `width` UTF-16 units; NULL for none. Width is
    // above 0: an nvarchar(max) value is never cut.
    [[nodiscard]] static sql::SqlParameter Text(std::optional<std::string_view> value, std::size_t width);
    [[nodiscard]] static sql::SqlParameter Key(std::optional<std::string_view> key) { return Text(key, KeyWidth); }
    [[nodiscard]] static sql::SqlParameter Name(std::optional<std::string_view> name) { return Text(name, NameWidth); }
    [[nodiscard]] static sql::SqlParameter Title(std::optional<std::string_view> title) {
        return Text(title, TitleWidth);
    }
    [[nodiscard]] static sql::SqlParameter Note(std::optional<std::string_view> note) { return Text(note, NoteWidth); }

    // nvarchar(max): the names as a compact JSON array of strings; NULL when there are none.
    [[nodiscard]] static sql::SqlParameter Names(std::span<const std::string> names);
    // The names of a JSON list column: none for NULL or the JSON null. A text that is no JSON list of
    // names fails with core::JsonReadError.
    [[nodiscard]] static std::vector<std::string> NamesFrom(const sql::SqlReader& reader, std::size_t column);

    // datetime2, to its 100 ns; NULL for none.
    [[nodiscard]] static sql::SqlParameter Time(std::optional<std::chrono::system_clock::time_point> utc);
    // bigint row id; NULL for none.
    [[nodiscard]] static sql::SqlParameter Id(std::optional<std::int64_t> id) { return sql::SqlParameter::BigInt(id); }
    // tinyint: a health or incident state's number.
    [[nodiscard]] static sql::SqlParameter State(std::uint8_t state) { return sql::SqlParameter::TinyInt(state); }
    // int: a row limit or a schema version.
    [[nodiscard]] static sql::SqlParameter Int(std::int32_t value) { return sql::SqlParameter::Int(value); }
};

}  // namespace wrenhold::ondrel
