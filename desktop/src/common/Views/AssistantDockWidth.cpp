#include "common/Views/AssistantDockWidth.h"

#include "common/Settings/StoreFile.h"
#include "core/io/SmallFile.h"
#include "core/io/TextDecoding.h"
#include "core/paths/WrenholdPaths.h"
#include "core/text/Text.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace wrenhold::desktop {
namespace {

namespace fs = std::filesystem;

// More than any number the dock writes; a bigger file holds no width and is not read whole.
constexpr std::size_t LargestFile = 256;

// An invariant floating-point number and nothing else: an optional sign, digits with an optional
// decimal point, and an optional exponent. No thousands separators, no currency, no parentheses.
std::optional<double> ParseNumber(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // from_chars takes its own minus sign; one sign is all the text may have.
    if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
    double value = 0;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::general);
    if (error != std::errc{} || stop != end) return std::nullopt;
    return negative ? -value : value;
}

// Round half to even, whatever rounding mode the thread has.
double RoundHalfToEven(double value) {
    const double lower = std::floor(value);
    const double fraction = value - lower;
    if (fraction < 0.5) return lower;
    if (fraction > 0.5) return lower + 1;
    return std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
}

}  // namespace

const fs::path& AssistantDockWidth::File() {
    static const fs::path file = core::WrenholdPaths::AppDataFolder() / "assistant-dock.txt";
    return file;
}

double AssistantDockWidth::LoadWidth(const fs::path& file) noexcept {
    try {
        if (!fs::exists(file)) return Default;
        const std::optional<std::string> bytes = core::ReadSmallFile(file, LargestFile);
        if (!bytes) return Default;
        const std::optional<double> width = ParseNumber(text::Trim(core::DecodeText(*bytes)));
        return width && std::isfinite(*width) && *width >= Minimum ? *width : Default;
    } catch (const std::exception&) {
        return Default;
    }
}

void AssistantDockWidth::SaveWidth(const fs::path& file, double width) noexcept {
    try {
        StoreFile::Write(file, fmt::format("{:.0f}", RoundHalfToEven(width)));
    } catch (const std::exception&) {
        // The width still applies until the program ends; the next completed drag tries again.
    }
}

double AssistantDockWidth::Clamp(double width, double windowWidth) noexcept {
    const double widest = windowWidth > 0 ? std::max(Minimum, windowWidth - ContentRoom) : width;
    return std::clamp(width, Minimum, std::max(Minimum, widest));
}

double AssistantDockWidth::load() {
    try {
        return LoadWidth(File());
    } catch (const std::exception&) {
        return Default;
    }
}

void AssistantDockWidth::save(double width) {
    try {
        SaveWidth(File(), width);
    } catch (const std::exception&) {
        // No home folder: there is nowhere to remember the width.
    }
}

double AssistantDockWidth::clamp(double width, double windowWidth) {
    return Clamp(width, windowWidth);
}

}  // namespace wrenhold::desktop
