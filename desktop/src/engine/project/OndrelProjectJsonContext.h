#pragma once

#include "core/json/FileRecords.h"
#include "core/runtime/CancelToken.h"
#include "engine/project/OndrelProjectFile.h"
#include "monitor/scheduling/ScheduleFile.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace wrenhold::ondrel {

// Where the monitor records of a project text go as they are read, one at a time and in the file's
// order, so that a large project is never held as a list of records beside its monitors.
struct MonitorRecordSink {
    // The number of elements of "monitors", before the first of them is read.
    std::function<void(std::size_t count)> Begin;
    // One element: nothing for null.
    std::function<void(std::optional<OndrelProjectMonitor>&& record)> Take;
};

// The record of the monitor at an index, made when the writer comes to it.
using MonitorRecordSource = std::function<OndrelProjectMonitor(std::size_t index)>;

// The contract between a project file's text and its records. Reading is lenient: comments,
// trailing commas, member names in any case (of one name written twice the later counts),
// unknown members skipped; otherwise strict: every value must be of its member's JSON type,
// with no conversion, and nesting stops at 64 levels. Every reading error is a
// core::JsonReadError naming the JSON path, line and byte position of the place.
class OndrelProjectJsonContext {
public:
    // The records of a whole project text; nothing when the root value is null. A cancelled token
    // ends a long read early with core::OperationCanceledException.
    [[nodiscard]] static std::optional<OndrelProjectFile> ReadProjectFile(std::string_view text,
                                                                        const core::CancelToken& token = {});

    // The same, but each monitor record goes to `monitors` as soon as it is read and the file's
    // Monitors stays empty. A reading error later in the text still throws, after the records
    // before it were given.
    [[nodiscard]] static std::optional<OndrelProjectFile> ReadProjectFile(std::string_view text,
                                                                        const MonitorRecordSink& monitors,
                                                                        const core::CancelToken& token = {});

    // The project text: two spaces of indentation, CR LF line breaks, members in the contract's
    // order, null members left out. Without a final line break.
    [[nodiscard]] static std::string WriteProjectFile(const OndrelProjectFile& file);

    // The same, with `count` more monitor records after those of the file's Monitors, each made by
    // `monitor` only when it is written.
    [[nodiscard]] static std::string WriteProjectFile(const OndrelProjectFile& file, std::size_t count,
                                                      const MonitorRecordSource& monitor);

    // A schedule object held as a raw value (its JSON kind must be object).
    [[nodiscard]] static monitor::scheduling::ScheduleFile ReadScheduleFile(const core::RawJson& value);

    // A schedule object as a raw value with all six members, null for the ones it does not use.
    [[nodiscard]] static core::RawJson ToRaw(const monitor::scheduling::ScheduleFile& file);

    // A text as a raw string value.
    [[nodiscard]] static core::RawJson String(std::string_view text);
};

}  // namespace wrenhold::ondrel
