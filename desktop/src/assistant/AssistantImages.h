#pragma once

#include "assistant/AssistantRecords.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wrenhold::assistant {

// The rules an image attached to a question must pass before anything is sent.
class AssistantImages {
public:
    static constexpr std::array<std::string_view, 4> MediaTypes{"image/png", "image/jpeg", "image/gif", "image/webp"};
    static constexpr int MaxImages = 4;
    static constexpr std::int64_t MaxBytes = 4'000'000;  // decoded bytes per image, decimal

    // Passes for an absent or empty list; otherwise AssistantException for the first problem: too
    // many images, then per image in order a media type that is not accepted (any case), data that
    // is blank or not padded standard base64 (spaces, tabs and line breaks allowed), a decoded size
    // over the limit.
    static void Check(const std::optional<std::vector<AssistantImage>>& images);
    static void Check(const std::vector<AssistantImage>& images);

    // The number of bytes base64 text decodes to, worked out from its length without decoding. Only
    // the characters that are not white space count, so line-wrapped base64 measures as its bytes.
    // A text too long for the result gives the largest 32-bit value.
    [[nodiscard]] static std::int32_t BytesOf(std::string_view base64) noexcept;

    // A number of bytes in megabytes (decimal) with at most one decimal, rounded half away from
    // zero, without a trailing zero: "4", "4.2".
    [[nodiscard]] static std::string Megabytes(std::int64_t bytes);
};

}  // namespace wrenhold::assistant
