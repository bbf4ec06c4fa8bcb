#include "engine/store/HostReportJsonContext.h"

#include "core/json/JsonText.h"

#include <boost/json.hpp>
#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <utility>

namespace wrenhold::ondrel {
namespace {

constexpr core::JsonReadOptions Strict{.AllowComments = false, .AllowTrailingCommas = false, .MaxDepth = 64};

// Reads the members of one JSON object of a document, naming the place of a value it refuses.
class ObjectReader {
public:
    ObjectReader(std::string_view json, const boost::json::value& value, core::JsonPath path)
        : json_(json), path_(std::move(path)) {
        if (!value.is_object()) core::ThrowJsonValueError(json_, path_, "The value must be a JSON object.");
        object_ = &value.get_object();
    }

    // Calls read(key, value) for each member, in the text's order.
    template <typename Read>
    void ForEach(Read&& read) const {
        for (const auto& member : *object_) read(member.key(), member.value());
    }

    [[nodiscard]] std::optional<std::string> Text(std::string_view key, const boost::json::value& value) const {
        if (value.is_null()) return std::nullopt;
        if (!value.is_string()) Fail(key, "The value must be a JSON string or null.");
        return std::string(value.get_string());
    }

    [[nodiscard]] double Number(std::string_view key, const boost::json::value& value) const {
        switch (value.kind()) {
            case boost::json::kind::int64: return static_cast<double>(value.get_int64());
            case boost::json::kind::uint64: return static_cast<double>(value.get_uint64());
            case boost::json::kind::double_:
                // The parser reads a number beyond the range of a double as an infinity.
                if (!std::isfinite(value.get_double())) Fail(key, "The number is too large.");
                return value.get_double();
            default: Fail(key, "The value must be a JSON number.");
        }
    }

    template <typename Integer>
    [[nodiscard]] Integer Whole(std::string_view key, const boost::json::value& value) const {
        using Limits = std::numeric_limits<Integer>;
        if (value.is_int64() && value.get_int64() >= Limits::min() && value.get_int64() <= Limits::max()) {
            return static_cast<Integer>(value.get_int64());
        }
        if (value.is_uint64() && value.get_uint64() <= static_cast<std::uint64_t>(Limits::max())) {
            return static_cast<Integer>(value.get_uint64());
        }
        if (!value.is_number()) Fail(key, "The value must be a JSON number.");
        Fail(key, fmt::format("The value must be a whole number from {} to {}.", Limits::min(), Limits::max()));
    }

    [[nodiscard]] bool Flag(std::string_view key, const boost::json::value& value) const {
        if (!value.is_bool()) Fail(key, "The value must be true or false.");
        return value.get_bool();
    }

    [[nodiscard]] MarkedTime Time(std::string_view key, const boost::json::value& value) const {
        std::optional<MarkedTime> time;
        if (value.is_string()) time = MarkedTime::Parse(value.get_string());
        if (!time) Fail(key, "The value must be an ISO 8601 date and time, such as \"2026-05-01T12:30:00Z\".");
        return *time;
    }

    // An array whose entries `read` makes from (reader of the document, element, path), null
    // entries staying absent; nothing for null.
    template <typename T, typename Read>
    [[nodiscard]] ReportList<T> List(std::string_view key, const boost::json::value& value, Read&& read) const {
        if (value.is_null()) return std::nullopt;
        if (!value.is_array()) Fail(key, "The value must be a JSON array or null.");
        const boost::json::array& array = value.get_array();
        std::vector<std::optional<T>> items;
        items.reserve(array.size());
        for (std::size_t i = 0; i < array.size(); ++i) {
            if (array[i].is_null()) items.emplace_back();
            else items.emplace_back(read(json_, array[i], Extended(key, i)));
        }
        return SharedList<std::optional<T>>(std::move(items));
    }

private:
    [[nodiscard]] core::JsonPath Extended(std::string_view key, std::optional<std::size_t> index = {}) const {
        core::JsonPath path = path_;
        path.emplace_back(std::string(key));
        if (index) path.emplace_back(*index);
        return path;
    }

    [[noreturn]] void Fail(std::string_view key, const std::string& reason) const {
        core::ThrowJsonValueError(json_, Extended(key), reason);
    }

    std::string_view json_;
    core::JsonPath path_;
    const boost::json::object* object_ = nullptr;
};

DiskReport ReadDisk(std::string_view json, const boost::json::value& value, core::JsonPath path) {
    const ObjectReader reader(json, value, std::move(path));
    DiskReport disk;
    reader.ForEach([&](std::string_view key, const boost::json::value& member) {
        if (key == "name") disk.Name = reader.Text(key, member);
        else if (key == "totalMb") disk.TotalMb = reader.Whole<std::int64_t>(key, member);
        else if (key == "freeMb") disk.FreeMb = reader.Whole<std::int64_t>(key, member);
    });
    return disk;
}

ServiceReport ReadService(std::string_view json, const boost::json::value& value, core::JsonPath path) {
    const ObjectReader reader(json, value, std::move(path));
    ServiceReport service;
    reader.ForEach([&](std::string_view key, const boost::json::value& member) {
        if (key == "name") service.Name = reader.Text(key, member);
        else if (key == "state") service.State = reader.Text(key, member);
        else if (key == "running") service.Running = reader.Flag(key, member);
    });
    return service;
}

ProcessReport ReadProcess(std::string_view json, const boost::json::value& value, core::JsonPath path) {
    const ObjectReader reader(json, value, std::move(path));
    ProcessReport process;
    reader.ForEach([&](std::string_view key, const boost::json::value& member) {
        if (key == "name") process.Name = reader.Text(key, member);
        else if (key == "count") process.Count = reader.Whole<std::int32_t>(key, member);
    });
    return process;
}

EventReport ReadEvent(std::string_view json, const boost::json::value& value, core::JsonPath path) {
    const ObjectReader reader(json, value, std::move(path));
    EventReport event;
    reader.ForEach([&](std::string_view key, const boost::json::value& member) {
        if (key == "atUtc") event.AtUtc = reader.Time(key, member);
        else if (key == "source") event.Source = reader.Text(key, member);
        else if (key == "id") event.Id = reader.Whole<std::int32_t>(key, member);
        else if (key == "message") event.Message = reader.Text(key, member);
    });
    return event;
}

std::optional<std::string> ReadName(std::string_view json, const boost::json::value& value,
                                    const core::JsonPath& path) {
    if (!value.is_string()) core::ThrowJsonValueError(json, path, "The value must be a JSON string or null.");
    return std::string(value.get_string());
}

// Writing: a member is left out when absent; an absent list entry is written as null.
void PutText(boost::json::object& object, std::string_view key, const std::optional<std::string>& text) {
    if (text) object[key] = *text;
}

template <typename T, typename Write>
void PutList(boost::json::object& object, std::string_view key, const ReportList<T>& list, Write&& write) {
    if (!list) return;
    boost::json::array array;
    array.reserve(list->size());
    for (const std::optional<T>& item : *list) {
        if (item) array.emplace_back(write(*item));
        else array.emplace_back(nullptr);
    }
    object[key] = std::move(array);
}

boost::json::object DiskJson(const DiskReport& disk) {
    boost::json::object object;
    PutText(object, "name", disk.Name);
    object["totalMb"] = disk.TotalMb;
    object["freeMb"] = disk.FreeMb;
    object["freePercent"] = disk.FreePercent();
    return object;
}

boost::json::object ServiceJson(const ServiceReport& service) {
    boost::json::object object;
    PutText(object, "name", service.Name);
    PutText(object, "state", service.State);
    object["running"] = service.Running;
    return object;
}

boost::json::object ProcessJson(const ProcessReport& process) {
    boost::json::object object;
    PutText(object, "name", process.Name);
    object["count"] = process.Count;
    return object;
}

boost::json::object EventJson(const EventReport& event) {
    boost::json::object object;
    object["atUtc"] = event.AtUtc.ToIso();
    PutText(object, "source", event.Source);
    object["id"] = event.Id;
    PutText(object, "message", event.Message);
    return object;
}

boost::json::string NameJson(const std::string& name) { return boost::json::string(name); }

}  // namespace

std::optional<HostReport> HostReportJsonContext::ReadHostReport(std::string_view json) {
    const boost::json::value root = core::ParseJson(json, Strict);
    if (root.is_null()) return std::nullopt;
    const ObjectReader reader(json, root, {});
    HostReport report;
    reader.ForEach([&](std::string_view key, const boost::json::value& member) {
        if (key == "host") report.Host = reader.Text(key, member);
        else if (key == "os") report.Os = reader.Text(key, member);
        else if (key == "agent") report.Agent = reader.Text(key, member);
        else if (key == "ondrelSeconds") report.OndrelSeconds = reader.Number(key, member);
        else if (key == "cpuPercent") report.CpuPercent = reader.Number(key, member);
        else if (key == "memoryUsedMb") report.MemoryUsedMb = reader.Whole<std::int64_t>(key, member);
        else if (key == "memoryTotalMb") report.MemoryTotalMb = reader.Whole<std::int64_t>(key, member);
        else if (key == "disks") report.Disks = reader.List<DiskReport>(key, member, ReadDisk);
        else if (key == "services") report.Services = reader.List<ServiceReport>(key, member, ReadService);
        else if (key == "processes") report.Processes = reader.List<ProcessReport>(key, member, ReadProcess);
        else if (key == "events") report.Events = reader.List<EventReport>(key, member, ReadEvent);
    });
    return report;
}

std::string HostReportJsonContext::WriteHostReport(const HostReport& report) {
    boost::json::object object;
    PutText(object, "host", report.Host);
    PutText(object, "os", report.Os);
    PutText(object, "agent", report.Agent);
    object["ondrelSeconds"] = report.OndrelSeconds;
    object["cpuPercent"] = report.CpuPercent;
    object["memoryUsedMb"] = report.MemoryUsedMb;
    object["memoryTotalMb"] = report.MemoryTotalMb;
    PutList(object, "disks", report.Disks, DiskJson);
    PutList(object, "services", report.Services, ServiceJson);
    PutList(object, "processes", report.Processes, ProcessJson);
    PutList(object, "events", report.Events, EventJson);
    object["memoryPercent"] = report.MemoryPercent();
    if (const auto least = report.LeastDiskFreePercent()) object["leastDiskFreePercent"] = *least;
    return core::WriteCompactJson(object);
}

std::optional<AgentAnswer> HostReportJsonContext::ReadAgentAnswer(std::string_view json) {
    const boost::json::value root = core::ParseJson(json, Strict);
    if (root.is_null()) return std::nullopt;
    const ObjectReader reader(json, root, {});
    AgentAnswer answer;
    reader.ForEach([&](std::string_view key, const boost::json::value& member) {
        if (key == "services") answer.Services = reader.List<std::string>(key, member, ReadName);
        else if (key == "processes") answer.Processes = reader.List<std::string>(key, member, ReadName);
        else if (key == "version") answer.Version = reader.Text(key, member);
    });
    return answer;
}

std::string HostReportJsonContext::WriteAgentAnswer(const AgentAnswer& answer) {
    boost::json::object object;
    PutList(object, "services", answer.Services, NameJson);
    PutList(object, "processes", answer.Processes, NameJson);
    PutText(object, "version", answer.Version);
    return core::WriteCompactJson(object);
}

}  // namespace wrenhold::ondrel
