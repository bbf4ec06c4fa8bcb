#include "engine/project/OndrelProjectJsonContext.h"

#include "core/json/JsonReadError.h"
#include "core/json/JsonScan.h"
#include "core/json/JsonText.h"
#include "core/text/Text.h"

#include <boost/json.hpp>

#include <array>
#include <cmath>
#include <limits>
#include <tuple>
#include <type_traits>
#include <unordered_map>

namespace wrenhold::ondrel {
namespace {

using core::JsonPath;
using core::RawJson;
using core::TextList;
using core::TextMap;
using monitor::MonitorProjectServer;
using monitor::alerts::MonitorProjectAlerts;
using monitor::alerts::MonitorProjectChannel;
using monitor::scheduling::ScheduleFile;

template <typename Record, typename Member>
struct Field {
    std::string_view Key;
    Member Record::*Slot;
};

// The shape of each record: its keys in the file's order.
template <typename Record>
struct Shape;

template <>
struct Shape<OndrelProjectListener> {
    using R = OndrelProjectListener;
    static constexpr auto Fields = std::make_tuple(Field{"port", &R::Port}, Field{"address", &R::Address},
                                                   Field{"certificate", &R::Certificate}, Field{"key", &R::Key});
};

template <>
struct Shape<OndrelProjectValue> {
    using R = OndrelProjectValue;
    static constexpr auto Fields =
        std::make_tuple(Field{"name", &R::Name}, Field{"oid", &R::Oid}, Field{"warning", &R::Warning},
                        Field{"critical", &R::Critical}, Field{"below", &R::Below});
};

template <>
struct Shape<ScheduleFile> {
    using R = ScheduleFile;
    static constexpr auto Fields =
        std::make_tuple(Field{"cron", &R::Cron}, Field{"every", &R::Every}, Field{"at", &R::At},
                        Field{"days", &R::Days}, Field{"between", &R::Between}, Field{"day", &R::Day});
};

template <>
struct Shape<MonitorProjectServer> {
    using R = MonitorProjectServer;
    static constexpr auto Fields = std::make_tuple(
        Field{"name", &R::Name}, Field{"server", &R::Server}, Field{"database", &R::Database},
        Field{"signIn", &R::SignIn}, Field{"user", &R::User},
        Field{"trustServerCertificate", &R::TrustServerCertificate}, Field{"clientId", &R::ClientId},
        Field{"group", &R::Group});
};

template <>
struct Shape<MonitorProjectChannel> {
    using R = MonitorProjectChannel;
    static constexpr auto Fields = std::make_tuple(
        Field{"name", &R::Name}, Field{"type", &R::Type}, Field{"minimumState", &R::MinimumState},
        Field{"smtpServer", &R::SmtpServer}, Field{"port", &R::Port}, Field{"security", &R::Security},
        Field{"from", &R::From}, Field{"to", &R::To}, Field{"user", &R::User});
};

template <>
struct Shape<MonitorProjectAlerts> {
    using R = MonitorProjectAlerts;
    static constexpr auto Fields =
        std::make_tuple(Field{"repeatMinutes", &R::RepeatMinutes}, Field{"sendResolved", &R::SendResolved},
                        Field{"rules", &R::Rules}, Field{"channels", &R::Channels});
};

template <>
struct Shape<OndrelProjectMaintenance> {
    using R = OndrelProjectMaintenance;
    static constexpr auto Fields = std::make_tuple(
        Field{"name", &R::Name}, Field{"schedule", &R::Schedule}, Field{"minutes", &R::Minutes},
        Field{"from", &R::From}, Field{"to", &R::To}, Field{"timeZone", &R::TimeZone},
        Field{"monitors", &R::Monitors}, Field{"groups", &R::Groups});
};

template <>
struct Shape<OndrelProjectStatusPage> {
    using R = OndrelProjectStatusPage;
    static constexpr auto Fields =
        std::make_tuple(Field{"title", &R::Title}, Field{"path", &R::Path}, Field{"serve", &R::Serve},
                        Field{"monitors", &R::Monitors}, Field{"groups", &R::Groups},
                        Field{"everyMinutes", &R::EveryMinutes});
};

template <>
struct Shape<OndrelProjectMonitor> {
    using R = OndrelProjectMonitor;
    static constexpr auto Fields = std::make_tuple(
        Field{"name", &R::Name}, Field{"kind", &R::Kind}, Field{"url", &R::Url}, Field{"host", &R::Host},
        Field{"domain", &R::Domain}, Field{"group", &R::Group}, Field{"intervalSeconds", &R::IntervalSeconds},
        Field{"timeoutSeconds", &R::TimeoutSeconds}, Field{"slowMs", &R::SlowMs}, Field{"port", &R::Port},
        Field{"status", &R::Status}, Field{"keyword", &R::Keyword}, Field{"keywordAbsent", &R::KeywordAbsent},
        Field{"followRedirects", &R::FollowRedirects}, Field{"method", &R::Method}, Field{"count", &R::Count},
        Field{"expect", &R::Expect}, Field{"recordType", &R::RecordType}, Field{"expected", &R::Expected},
        Field{"resolver", &R::Resolver}, Field{"warningDays", &R::WarningDays},
        Field{"criticalDays", &R::CriticalDays}, Field{"protocol", &R::Protocol},
        Field{"security", &R::Security}, Field{"user", &R::User}, Field{"to", &R::To}, Field{"path", &R::Path},
        Field{"trustCertificate", &R::TrustCertificate}, Field{"schedule", &R::Schedule},
        Field{"graceMinutes", &R::GraceMinutes}, Field{"timeZone", &R::TimeZone}, Field{"token", &R::Token},
        Field{"tokenHash", &R::TokenHash}, Field{"services", &R::Services}, Field{"processes", &R::Processes},
        Field{"cpuWarning", &R::CpuWarning}, Field{"cpuCritical", &R::CpuCritical},
        Field{"memoryWarning", &R::MemoryWarning}, Field{"memoryCritical", &R::MemoryCritical},
        Field{"diskWarning", &R::DiskWarning}, Field{"diskCritical", &R::DiskCritical},
        Field{"lists", &R::Lists}, Field{"mailRecords", &R::MailRecords},
        Field{"dkimSelectors", &R::DkimSelectors}, Field{"version", &R::Version}, Field{"auth", &R::Auth},
        Field{"privacy", &R::Privacy}, Field{"interfaces", &R::Interfaces}, Field{"values", &R::Values},
        Field{"resource", &R::Resource}, Field{"signIn", &R::SignIn}, Field{"clientId", &R::ClientId},
        Field{"depthWarning", &R::DepthWarning}, Field{"depthCritical", &R::DepthCritical},
        Field{"deadLetterWarning", &R::DeadLetterWarning}, Field{"deadLetterCritical", &R::DeadLetterCritical},
        Field{"hostKey", &R::HostKey}, Field{"profile", &R::Profile}, Field{"errorsWarning", &R::ErrorsWarning},
        Field{"errorsCritical", &R::ErrorsCritical});
};

template <>
struct Shape<OndrelProjectFile> {
    using R = OndrelProjectFile;
    static constexpr auto Fields = std::make_tuple(
        Field{"name", &R::Name}, Field{"store", &R::Store}, Field{"intervalSeconds", &R::IntervalSeconds},
        Field{"retentionDays", &R::RetentionDays}, Field{"atATime", &R::AtATime}, Field{"location", &R::Location},
        Field{"listener", &R::Listener}, Field{"monitors", &R::Monitors}, Field{"maintenance", &R::Maintenance},
        Field{"statusPage", &R::StatusPage}, Field{"alerts", &R::Alerts});
};

template <typename Record>
constexpr std::size_t FieldCount = std::tuple_size_v<decltype(Shape<Record>::Fields)>;

// Member names with their case folded, made once per record, so that each key of the file is
// folded once and then compared as plain text.
template <typename Record>
const std::array<std::string, FieldCount<Record>>& FoldedKeys() {
    static const auto keys = std::apply(
        [](const auto&... field) { return std::array<std::string, FieldCount<Record>>{text::FoldCase(field.Key)...}; },
        Shape<Record>::Fields);
    return keys;
}

template <typename Record, typename Visit>
void ForField(std::size_t index, Visit&& visit) {
    std::size_t i = 0;
    std::apply([&](const auto&... field) { ((i++ == index ? visit(field) : void()), ...); }, Shape<Record>::Fields);
}

const core::JsonReadOptions ReadingOptions{.AllowComments = true, .AllowTrailingCommas = true, .MaxDepth = 64};

class Reader {
public:
    Reader(std::string_view text, core::CancelToken token, const MonitorRecordSink* monitors = nullptr)
        : text_(text), token_(std::move(token)), monitors_(monitors) {}

    template <typename Record>
    Record ReadRecord(const boost::json::object& object) {
        token_.ThrowIfCancellationRequested();
        Record record;
        const auto& keys = FoldedKeys<Record>();
        // Which member each key of the object fills; of several keys for one member the one
        // written last in the text counts.
        std::array<const boost::json::key_value_pair*, FieldCount<Record>> chosen{};
        std::array<int, FieldCount<Record>> seen{};
        for (const auto& entry : object) {
            const std::string folded = text::FoldCase(entry.key());
            for (std::size_t i = 0; i < keys.size(); ++i) {
                if (keys[i] != folded) continue;
                chosen[i] = &entry;
                ++seen[i];
                break;
            }
        }
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (seen[i] > 1) chosen[i] = LastWritten(object, keys[i]);
            if (chosen[i] == nullptr) continue;
            path_.emplace_back(std::string(chosen[i]->key()));
            ForField<Record>(i, [&](const auto& field) { Read(chosen[i]->value(), record.*(field.Slot)); });
            path_.pop_back();
        }
        return record;
    }

    void Read(const boost::json::value& value, std::optional<std::string>& out) {
        if (value.is_null()) return;
        if (!value.is_string()) Fail("The value must be a JSON string.");
        out = std::string(value.get_string());
    }

    void Read(const boost::json::value& value, std::optional<int>& out) {
        if (value.is_null()) return;
        if (!value.is_int64() || value.get_int64() < std::numeric_limits<int>::min() ||
            value.get_int64() > std::numeric_limits<int>::max())
            Fail("The value must be a whole number from -2147483648 to 2147483647, with no fraction or exponent.");
        out = static_cast<int>(value.get_int64());
    }

    void Read(const boost::json::value& value, std::optional<double>& out) {
        if (value.is_null()) return;
        if (!value.is_number()) Fail("The value must be a JSON number.");
        const double number = value.to_number<double>();
        if (!std::isfinite(number)) Fail("The number is too large.");
        out = number;
    }

    void Read(const boost::json::value& value, std::optional<bool>& out) {
        if (value.is_null()) return;
        if (!value.is_bool()) Fail("The value must be true or false.");
        out = value.get_bool();
    }

    void Read(const boost::json::value& value, std::optional<TextList>& out) {
        if (value.is_null()) return;
        if (!value.is_array()) Fail("The value must be a JSON array of strings.");
        TextList list;
        list.reserve(value.get_array().size());
        ForEachElement(value.get_array(), [&](const boost::json::value& element) { Read(element, list.emplace_back()); });
        out = std::move(list);
    }

    void Read(const boost::json::value& value, std::optional<TextMap>& out) {
        if (value.is_null()) return;
        if (!value.is_object()) Fail("The value must be a JSON object of strings.");
        TextMap map;
        for (const auto& entry : value.get_object()) {
            path_.emplace_back(std::string(entry.key()));
            std::optional<std::string> text;
            Read(entry.value(), text);
            map.emplace_back(std::string(entry.key()), std::move(text));
            path_.pop_back();
        }
        out = std::move(map);
    }

    template <typename Record>
    void Read(const boost::json::value& value, std::optional<Record>& out) {
        if (value.is_null()) return;
        if (!value.is_object()) Fail("The value must be a JSON object.");
        out = ReadRecord<Record>(value.get_object());
    }

    template <typename Record>
    void Read(const boost::json::value& value, std::optional<std::vector<std::optional<Record>>>& out) {
        if (value.is_null()) return;
        if (!value.is_array()) Fail("The value must be a JSON array of objects.");
        if constexpr (std::is_same_v<Record, OndrelProjectMonitor>) {
            if (monitors_ != nullptr) {
                HandOver(value.get_array());
                return;
            }
        }
        std::vector<std::optional<Record>> list;
        list.reserve(value.get_array().size());
        ForEachElement(value.get_array(), [&](const boost::json::value& element) { Read(element, list.emplace_back()); });
        out = std::move(list);
    }

    // The raw values of a project file are its schedules. A schedule object is checked as one
    // now, so that a member of the wrong type is reported at its place in the file.
    void Read(const boost::json::value& value, std::optional<RawJson>& out) {
        if (value.is_null()) return;
        CheckFinite(value);
        if (value.is_object()) (void)ReadRecord<ScheduleFile>(value.get_object());
        out = RawJson(core::WriteCompactJson(value));
    }

private:
    void HandOver(const boost::json::array& records) {
        monitors_->Begin(records.size());
        ForEachElement(records, [&](const boost::json::value& element) {
            std::optional<OndrelProjectMonitor> record;
            Read(element, record);
            monitors_->Take(std::move(record));
        });
    }

    template <typename Visit>
    void ForEachElement(const boost::json::array& array, Visit&& visit) {
        for (std::size_t i = 0; i < array.size(); ++i) {
            path_.emplace_back(i);
            visit(array[i]);
            path_.pop_back();
        }
    }

    void CheckFinite(const boost::json::value& value) {
        if (value.is_double() && !std::isfinite(value.get_double())) Fail("The number is too large.");
        if (value.is_array()) {
            ForEachElement(value.get_array(), [&](const boost::json::value& element) { CheckFinite(element); });
        } else if (value.is_object()) {
            for (const auto& entry : value.get_object()) {
                path_.emplace_back(std::string(entry.key()));
                CheckFinite(entry.value());
                path_.pop_back();
            }
        }
    }

    // Of several keys that differ only in case, the parsed object cannot tell which came last
    // (it keeps one entry per exact name, where that name first stood), so the text is asked, in
    // one pass for all such objects of the file.
    const boost::json::key_value_pair* LastWritten(const boost::json::object& object, const std::string& folded) {
        if (!caseTwins_) caseTwins_ = core::json_scan::ObjectsWithCaseTwins(text_);
        const auto names = caseTwins_->find(core::FormatJsonPath(path_));
        if (names == caseTwins_->end()) return nullptr;
        for (auto name = names->second.rbegin(); name != names->second.rend(); ++name) {
            if (text::FoldCase(*name) != folded) continue;
            if (const auto found = object.find(*name); found != object.end()) return &*found;
        }
        return nullptr;
    }

    [[noreturn]] void Fail(const std::string& reason) { core::ThrowJsonValueError(text_, path_, reason); }

    std::string_view text_;
    core::CancelToken token_;
    const MonitorRecordSink* monitors_;
    JsonPath path_;
    std::optional<std::unordered_map<std::string, std::vector<std::string>>> caseTwins_;
};

// Builds the JSON value of a record, every part of it in the writer's storage.
class Writer {
public:
    explicit Writer(boost::json::storage_ptr storage) : storage_(std::move(storage)) {}

    template <typename Record>
    boost::json::value WriteRecord(const Record& record) {
        boost::json::object object(storage_);
        std::apply(
            [&](const auto&... field) { object.reserve((std::size_t{0} + ... + (record.*(field.Slot)).has_value())); },
            Shape<Record>::Fields);
        std::apply([&](const auto&... field) { (Put(object, field.Key, record.*(field.Slot)), ...); },
                   Shape<Record>::Fields);
        return object;
    }

private:
    template <typename Member>
    void Put(boost::json::object& object, std::string_view key, const std::optional<Member>& member) {
        if (member) object.emplace(key, Value(*member));
    }

    boost::json::value Value(const std::string& text) { return boost::json::string(text, storage_); }
    boost::json::value Value(int number) { return boost::json::value(static_cast<std::int64_t>(number), storage_); }
    boost::json::value Value(double number) { return boost::json::value(number, storage_); }
    boost::json::value Value(bool flag) { return boost::json::value(flag, storage_); }
    boost::json::value Value(const RawJson& raw) {
        return boost::json::value(core::ParseJson(raw.Json(), ReadingOptions), storage_);
    }

    boost::json::value Text(const std::optional<std::string>& text) {
        return text ? Value(*text) : boost::json::value(nullptr, storage_);
    }

    boost::json::value Value(const TextList& list) {
        boost::json::array array(storage_);
        array.reserve(list.size());
        for (const auto& text : list) array.emplace_back(Text(text));
        return array;
    }

    boost::json::value Value(const TextMap& map) {
        boost::json::object object(storage_);
        for (const auto& [name, text] : map) object[name] = Text(text);
        return object;
    }

    template <typename Record>
    boost::json::value Value(const Record& record) {
        return WriteRecord(record);
    }

    template <typename Record>
    boost::json::value Value(const std::vector<std::optional<Record>>& list) {
        boost::json::array array(storage_);
        array.reserve(list.size());
        for (const auto& element : list)
            array.emplace_back(element ? Value(*element) : boost::json::value(nullptr, storage_));
        return array;
    }

    boost::json::storage_ptr storage_;
};

// "monitors" is always written, as [] when there are none.
OndrelProjectFile WithMonitors(const OndrelProjectFile& file) {
    OndrelProjectFile withMonitors = file;
    withMonitors.Monitors.emplace();
    return withMonitors;
}

std::optional<OndrelProjectFile> ReadFile(std::string_view text, const MonitorRecordSink* monitors,
                                          const core::CancelToken& token) {
    const boost::json::value root = core::ParseJson(text, ReadingOptions, token);
    if (root.is_null()) return std::nullopt;
    Reader reader(text, token, monitors);
    std::optional<OndrelProjectFile> file;
    reader.Read(root, file);
    return file;
}

}  // namespace

std::optional<OndrelProjectFile> OndrelProjectJsonContext::ReadProjectFile(std::string_view text,
                                                                           const core::CancelToken& token) {
    return ReadFile(text, nullptr, token);
}

std::optional<OndrelProjectFile> OndrelProjectJsonContext::ReadProjectFile(std::string_view text,
                                                                           const MonitorRecordSink& monitors,
                                                                           const core::CancelToken& token) {
    return ReadFile(text, &monitors, token);
}

std::string OndrelProjectJsonContext::WriteProjectFile(const OndrelProjectFile& file) {
    return WriteProjectFile(file, 0, {});
}

std::string OndrelProjectJsonContext::WriteProjectFile(const OndrelProjectFile& file, std::size_t count,
                                                       const MonitorRecordSource& monitor) {
    const core::JsonWriteOptions layout{.NewLine = "\r\n", .IndentSize = 2};
    // The value is only a step on the way to the text: its storage is released at once rather
    // than part by part.
    boost::json::monotonic_resource storage;
    Writer writer(&storage);
    // Made in place, so that the whole value stays in the writer's storage: a value assigned to
    // one in other storage would be copied there.
    boost::json::value root = file.Monitors ? writer.WriteRecord(file) : writer.WriteRecord(WithMonitors(file));
    if (count > 0) {
        // The records are made and turned into values one by one where "monitors" stands, so
        // that no list of them is ever held.
        boost::json::array& monitors = root.get_object().at("monitors").get_array();
        monitors.reserve(monitors.size() + count);
        for (std::size_t i = 0; i < count; ++i) monitors.emplace_back(writer.WriteRecord(monitor(i)));
    }
    return core::WriteIndentedJson(root, layout);
}

ScheduleFile OndrelProjectJsonContext::ReadScheduleFile(const RawJson& value) {
    const std::string& json = value.Json();
    const boost::json::value parsed = core::ParseJson(json, ReadingOptions);
    Reader reader(json, {});
    std::optional<ScheduleFile> file;
    reader.Read(parsed, file);
    return file.value_or(ScheduleFile{});
}

RawJson OndrelProjectJsonContext::ToRaw(const ScheduleFile& file) {
    // Made from the reading shape rather than the writing options: all six members stand, null
    // for the unused ones, as a schedule object is laid out in a project file.
    boost::json::object object;
    const auto put = [&](const auto& field) {
        const std::optional<std::string>& text = file.*(field.Slot);
        object.emplace(field.Key, text ? boost::json::value(boost::json::string(*text)) : boost::json::value(nullptr));
    };
    std::apply([&](const auto&... field) { (put(field), ...); }, Shape<ScheduleFile>::Fields);
    return RawJson(core::WriteCompactJson(object));
}

RawJson OndrelProjectJsonContext::String(std::string_view text) { return RawJson::FromString(text); }

}  // namespace wrenhold::ondrel
