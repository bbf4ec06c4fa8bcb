#include "core/diagnostics/ProgramInfo.h"

#include "core/text/Regex.h"

#include <gnu/libc-version.h>
#include <sys/utsname.h>

#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#ifndef WRENHOLD_VERSION
#error "WRENHOLD_VERSION must name the build's version."
#endif

namespace wrenhold::core::diagnostics {
namespace {

ProgramInfo ReadProgram() {
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return {error ? std::string() : executable.stem().string(), WRENHOLD_VERSION};
}

}  // namespace

const ProgramInfo& CurrentProgram() {
    static const ProgramInfo program = ReadProgram();
    return program;
}

std::string AppNameOf(std::string_view programName) {
    if (programName.empty()) return "wrenhold";
    // Letters of every case (upper, lower, title, modifier, other), decimal digits and the dot.
    static const text::Regex kept(R"([\p{L}\p{Nd}.])");
    return kept.KeepingOnly(programName, "_");
}

std::string SystemDescription() {
    utsname system{};
    if (::uname(&system) != 0) {
        return fmt::format("unknown system (unknown architecture), glibc {}, libstdc++ {}", gnu_get_libc_version(), _GLIBCXX_RELEASE);
    }
    return fmt::format("{} {} {} ({}), glibc {}, libstdc++ {}", system.sysname, system.release, system.version,
                       system.machine, gnu_get_libc_version(), _GLIBCXX_RELEASE);
}

}  // namespace wrenhold::core::diagnostics
