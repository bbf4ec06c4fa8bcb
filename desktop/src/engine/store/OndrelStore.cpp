#include "engine/store/OndrelStore.h"

#include "engine/project/OndrelException.h"
#include "monitor/SqlErrors.h"
#include "monitor/store/StoreRows.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <variant>

namespace wrenhold::ondrel {

namespace {

using boost::asio::awaitable;

// SQL Server's error for an object that does not exist: here, a product table not made yet.
constexpr int InvalidObjectName = 208;

template <typename Whole>
Whole Fitted(std::int64_t value) {
    if (value < std::numeric_limits<Whole>::min() || value > std::numeric_limits<Whole>::max()) {
        throw std::out_of_range(fmt::format("The store gave {}, which is out of range here.", value));
    }
    return static_cast<Whole>(value);
}

// A value of the store converted to a whole number the way SQL Server's own types allow: an integer
// as it is, a float rounded half to even, a text (such as a numeric column's) read as invariant digits.
template <typename Whole>
Whole WholeFrom(const sql::SqlReader::Cell& cell) {
    return std::visit(
        [](const auto& value) -> Whole {
            using Held = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Held, std::int64_t>) {
                return Fitted<Whole>(value);
            } else if constexpr (std::is_same_v<Held, double>) {
                const double rounded = std::nearbyint(value);
                if (!(std::abs(rounded) < 9.2e18)) {
                    throw std::out_of_range(fmt::format("The store gave {}, which is out of range here.", value));
                }
                return Fitted<Whole>(static_cast<std::int64_t>(rounded));
            } else if constexpr (std::is_same_v<Held, std::string>) {
                std::int64_t parsed = 0;
                const char* end = value.data() + value.size();
                const auto [stop, error] = std::from_chars(value.data(), end, parsed);
                if (error == std::errc::result_out_of_range) {
                    throw std::out_of_range(fmt::format("The store gave {}, which is out of range here.", value));
                }
                if (error != std::errc{} || stop != end) {
                    throw std::invalid_argument(fmt::format("The store gave \"{}\" where a whole number belongs.", value));
                }
                return Fitted<Whole>(parsed);
            } else {
                throw std::invalid_argument("The store gave a value that is no number where a whole number belongs.");
            }
        },
        cell);
}

// The first column of the first row; the empty cell when there is none.
awaitable<sql::SqlReader::Cell> FirstCellAsync(sql::ISqlConnection& connection, std::string_view text,
                                               std::vector<sql::SqlParameter> parameters, core::CancelToken token) {
    sql::SqlCommand command = OndrelStore::Command(text, std::move(parameters));
    sql::SqlReader reader = co_await connection.QueryAsync(std::move(command), std::move(token));
    if (reader.FieldCount() == 0 || !reader.Read() || reader.IsNull(0)) co_return sql::SqlReader::Cell{};
    co_return reader.GetValue(0);
}

}  // namespace

OndrelStore::OndrelStore(monitor::ISqlService& sql, sql::SqlTarget target)
    : sql_(sql), target_(std::move(target)), base_(sql_, target_) {}

awaitable<std::unique_ptr<sql::ISqlConnection>> OndrelStore::OpenAsync(core::CancelToken token) const {
    try {
        co_return co_await sql_.OpenAsync(target_, std::move(token));
    } catch (const sql::SqlException& failure) {
        throw OndrelException(fmt::format("Could not open the history store, {} on {}: {}", target_.Database,
                                          target_.Server, monitor::SqlErrors::WithoutValues(failure.what())),
                              std::current_exception());
    }
}

void OndrelStore::Reword(const sql::SqlException& failure, std::string_view activity) const {
    if (failure.Number() == InvalidObjectName) {
        throw OndrelException(fmt::format("The history store in {} has not been made yet.", target_.Database),
                              std::current_exception());
    }
    throw OndrelException(fmt::format("Could not {} in the history store: {}", activity,
                                      monitor::SqlErrors::WithoutValues(failure.what())),
                          std::current_exception());
}

sql::SqlCommand OndrelStore::Command(std::string_view text, std::vector<sql::SqlParameter> parameters) {
    return {std::string(text), std::move(parameters), CommandTimeout};
}

awaitable<void> OndrelStore::ExecuteAsync(sql::ISqlConnection& connection, std::string_view text,
                                          std::vector<sql::SqlParameter> parameters, core::CancelToken token) {
    sql::SqlCommand command = Command(text, std::move(parameters));
    co_await connection.ExecuteAsync(std::move(command), std::move(token));
}

template <typename T>
awaitable<T> OndrelStore::ScalarAsync(sql::ISqlConnection& connection, std::string_view text,
                                      std::vector<sql::SqlParameter> parameters, core::CancelToken token) {
    const sql::SqlReader::Cell cell = co_await FirstCellAsync(connection, text, std::move(parameters), std::move(token));
    if (std::holds_alternative<std::monostate>(cell)) co_return T{};
    if constexpr (std::is_same_v<T, std::int64_t>) {
        co_return WholeFrom<std::int64_t>(cell);
    } else {
        co_return WholeFrom<typename T::value_type>(cell);
    }
}

template awaitable<std::int64_t> OndrelStore::ScalarAsync<std::int64_t>(sql::ISqlConnection&, std::string_view,
                                                                         std::vector<sql::SqlParameter>,
                                                                         core::CancelToken);
template awaitable<std::optional<std::int32_t>> OndrelStore::ScalarAsync<std::optional<std::int32_t>>(
    sql::ISqlConnection&, std::string_view, std::vector<sql::SqlParameter>, core::CancelToken);

std::optional<std::chrono::system_clock::time_point> OndrelStore::Utc(const sql::SqlReader& reader,
                                                                      std::size_t column) {
    return monitor::Column::Utc(reader, column);
}

}  // namespace wrenhold::ondrel
