#pragma once

#include "core/diagnostics/LogClock.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wrenhold::core::diagnostics {

// The program's one diagnostics log, a plain text file a user can hand to support; and the writer
// of crash files. The log is off until TurnOn (or until the environment variable
// WRENHOLD_DIAGNOSTICS asks for it when the class is first used); while it is off, Write and Error
// return before formatting anything, so callers may log freely on hot paths.
//
// Every line and every crash report passes through SecretScrubber before it reaches the disk.
// One log per process; any thread may call anything. Lines of different threads never interleave.
// No operation throws: a log that cannot be opened or written is off, a crash file that cannot be
// written is reported as none.
//
// Files live in "logs" under the data folder unless a folder is given, readable by the user only.
// A log is named "<AppName>-<local yyyyMMdd-HHmmss-fff>-<pid>.log"; a crash file
// "crash-<AppName>-<local yyyyMMdd-HHmmss-fff>-<pid>-<n>.log", n counting the process's crash files
// from 1. The ten newest of each kind are kept.
class DiagnosticLog {
public:
    static constexpr std::string_view EnvironmentVariable = "WRENHOLD_DIAGNOSTICS";

    // The most text one entry carries, in UTF-16 code units (the measure of every length limit of
    // the program): a longer text is cut there, between characters, and a note says so.
    static constexpr std::size_t MaxEntryLength = 64 * 1024;

    [[nodiscard]] static bool IsOn() noexcept;

    // Opens a new log file with its header and gives its path; when a log is already open, gives
    // that one's path and ignores the folder. None when the file could not be opened: the log stays off.
    static std::optional<std::filesystem::path> TurnOn(
        const std::optional<std::filesystem::path>& folder = std::nullopt) noexcept;

    // Writes "Diagnostics turned off." and closes the log.
    static void TurnOff() noexcept;

    // The full path of the open log file; none while the log is off.
    [[nodiscard]] static std::optional<std::filesystem::path> OpenPath();

    // Writes one entry: "yyyy-MM-dd HH:mm:ss.fffZ [area] " and the scrubbed text, which may span
    // several lines, cut at MaxEntryLength. A failed write turns the log off.
    static void Write(std::string_view area, std::string_view text) noexcept;

    // Writes "<doing> failed: " and the description of the failure, only while the log is on.
    static void Error(std::string_view area, std::string_view doing, const std::exception& failure) noexcept;

    // The failure's qualified type name, ": " and message, then one "  Inner: " line per cause
    // (lines separated by CR LF); scrubbed.
    [[nodiscard]] static std::string Describe(const std::exception& failure);
    [[nodiscard]] static std::string Describe(const std::exception_ptr& failure);

    // Scrubs the report, writes it to the log (when on) under "Crash" and to a new crash file, whose
    // path it gives; none when the file could not be written. Works whether the log is on or off.
    static std::optional<std::filesystem::path> SaveCrash(
        std::string_view report, const std::optional<std::filesystem::path>& folder = std::nullopt) noexcept;

    // The number the process's next crash file takes, counting from 1. Safe to call from a signal
    // handler, which writes a crash file of its own when the process faults.
    [[nodiscard]] static std::uint32_t NextCrashNumber() noexcept;

    // Whether a setting's value switches the log on: "1", "true", "yes" or "on", trimmed, in any case.
    [[nodiscard]] static bool IsAskedFor(std::optional<std::string_view> value);

    // The program's name as used in file names (see AppNameOf).
    [[nodiscard]] static std::string AppName();

    // Deletes all but the `keep` newest "<prefix>*.log" files in the folder; never throws.
    static void Prune(const std::filesystem::path& folder, std::string_view prefix, int keep) noexcept;

    // The four lines that open every log file.
    [[nodiscard]] static std::vector<std::string> Header();

    // Replaces the clock and the zone of local time (for tests, which must not depend on the
    // computer's zone). Takes effect for the next line and the next file.
    static void UseClock(LogClock clock);
};

}  // namespace wrenhold::core::diagnostics
