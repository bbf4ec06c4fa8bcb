#include "engine/store/OndrelFigure.h"

#include "core/math/Rounding.h"

namespace wrenhold::ondrel {
namespace {

std::optional<double> Share(std::int32_t up, std::int32_t checks) noexcept {
    if (checks == 0) return std::nullopt;
    return static_cast<double>(up) * 100.0 / static_cast<double>(checks);
}

}  // namespace

std::optional<double> OndrelFigure::Percent() const noexcept {
    const auto share = Share(Up, Checks);
    if (!share) return std::nullopt;
    return core::RoundHalfToEven(*share, 2);
}

std::optional<double> StatusDay::Percent() const noexcept { return Share(Up, Checks); }

}  // namespace wrenhold::ondrel
