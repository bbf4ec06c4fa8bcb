#include "monitor/store/StoreRows.h"

#include "core/text/Text.h"

namespace wrenhold::monitor {

namespace {

// Exact: the clock counts in finer steps than datetime2's 100 ns.
std::chrono::system_clock::time_point AsUtc(sql::SqlDateTime stored) {
    return std::chrono::time_point_cast<std::chrono::system_clock::duration>(stored);
}

}  // namespace

std::optional<std::chrono::system_clock::time_point> Column::Utc(const sql::SqlReader& reader, std::size_t column) {
    if (reader.IsNull(column)) return std::nullopt;
    return AsUtc(reader.GetDateTime(column));
}

alerts::AlertState AlertFrom(const sql::SqlReader& reader) {
    // SQL Server hands a uniqueidentifier over as text, in upper case; the key is kept in the
    // canonical lower case so that keys compare equal whichever driver read them.
    return {
        .Key = text::ToLower(reader.GetString(0)),
        .ServerKey = reader.GetString(1),
        .ServerName = reader.GetString(4),
        .Server = reader.GetString(2),
        .Database = reader.GetString(3),
        .Rule = static_cast<alerts::AlertRule>(reader.GetByte(5)),
        .State = static_cast<HealthState>(reader.GetByte(6)),
        .WorstState = static_cast<HealthState>(reader.GetByte(7)),
        .Message = reader.GetString(8),
        .FiredUtc = AsUtc(reader.GetDateTime(9)),
        .UpdatedUtc = AsUtc(reader.GetDateTime(10)),
        .LastSentUtc = AsUtc(reader.GetDateTime(11)),
        .ResolvedUtc = Column::Utc(reader, 12),
    };
}

}  // namespace wrenhold::monitor
