#include "engine/project/OndrelJsonContext.h"
#include "engine/store/OndrelStore.h"

namespace wrenhold::ondrel {

namespace {

std::optional<std::string> TextOrNone(const sql::SqlReader& reader, std::size_t column) {
    if (reader.IsNull(column)) return std::nullopt;
    return reader.GetString(column);
}

// A heartbeat is there exactly when its time is, whatever the other heartbeat columns hold.
std::optional<LastBeat> BeatFrom(const sql::SqlReader& reader) {
    const std::optional<std::chrono::system_clock::time_point> at = OndrelStore::Utc(reader, 11);
    if (!at) return std::nullopt;
    return LastBeat{
        .AtUtc = *at,
        .Ok = !reader.IsNull(12) && reader.GetBoolean(12),
        .From = TextOrNone(reader, 13),
        .Message = TextOrNone(reader, 14),
    };
}

SharedList<CheckDetail> DetailsFrom(const sql::SqlReader& reader, std::size_t column) {
    if (reader.IsNull(column)) return {};
    std::optional<std::vector<CheckDetail>> details = OndrelJsonContext::ReadCheckDetails(reader.GetString(column));
    if (!details) return {};
    return std::move(*details);
}

}  // namespace

StoredMonitor OndrelStore::MonitorFrom(const sql::SqlReader& reader) {
    std::optional<monitor::HealthState> lastState;
    if (!reader.IsNull(9)) lastState = static_cast<monitor::HealthState>(reader.GetByte(9));
    return {
        .MonitorId = reader.GetInt32(0),
        .MonitorKey = reader.GetString(1),
        .Project = reader.GetString(2),
        .Name = reader.GetString(3),
        .Kind = static_cast<OndrelKind>(reader.GetByte(4)),
        .Address = reader.GetString(5),
        .Group = TextOrNone(reader, 6),
        .FirstSeenUtc = Utc(reader, 7).value(),
        .LastCheckedUtc = Utc(reader, 8),
        .LastState = lastState,
        .LastSummary = TextOrNone(reader, 10),
        .LastBeat = BeatFrom(reader),
    };
}

StoredCheck OndrelStore::CheckFrom(const sql::SqlReader& reader) {
    return {
        .CheckId = reader.GetInt64(0),
        .CheckedUtc = Utc(reader, 1).value(),
        .Location = TextOrNone(reader, 2),
        .State = static_cast<monitor::HealthState>(reader.GetByte(3)),
        .Up = reader.GetBoolean(4),
        .ResponseMs = reader.IsNull(5) ? std::nullopt : std::optional<double>(reader.GetDouble(5)),
        .DaysLeft = reader.IsNull(6) ? std::nullopt : std::optional<std::int32_t>(reader.GetInt32(6)),
        .Summary = reader.GetString(7),
        .Error = TextOrNone(reader, 8),
        .Details = DetailsFrom(reader, 9),
        .Maintenance = TextOrNone(reader, 10),
    };
}

}  // namespace wrenhold::ondrel
