#include "assistant/AssistantImages.h"

#include "assistant/AssistantException.h"
#include "core/text/Base64.h"
#include "core/text/Text.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <string>

namespace wrenhold::assistant {
namespace {

// The white space that base64 decoders skip between groups.
constexpr bool IsBase64Blank(char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string WithoutBlanks(std::string_view text) {
    std::string compact;
    compact.reserve(text.size());
    std::copy_if(text.begin(), text.end(), std::back_inserter(compact), [](char c) { return !IsBase64Blank(c); });
    return compact;
}

bool IsAccepted(std::string_view mediaType) {
    return std::any_of(AssistantImages::MediaTypes.begin(), AssistantImages::MediaTypes.end(),
                       [&](std::string_view accepted) { return text::EqualsIgnoreCase(accepted, mediaType); });
}

void CheckOne(const AssistantImage& image) {
    if (!IsAccepted(image.MediaType)) {
        throw AssistantException("An image must be a PNG, JPEG, GIF or WebP, not " + image.MediaType + ".");
    }
    if (text::IsBlank(image.Data) || !core::FromBase64(WithoutBlanks(image.Data))) {
        throw AssistantException("An image's data is not base64.");
    }
    const std::int64_t size = AssistantImages::BytesOf(image.Data);
    if (size > AssistantImages::MaxBytes) {
        throw AssistantException(fmt::format("An image can be up to {} MB; this one is {} MB.",
                                             AssistantImages::MaxBytes / 1'000'000, AssistantImages::Megabytes(size)));
    }
}

}  // namespace

void AssistantImages::Check(const std::optional<std::vector<AssistantImage>>& images) {
    if (images) Check(*images);
}

void AssistantImages::Check(const std::vector<AssistantImage>& images) {
    if (images.size() > static_cast<std::size_t>(MaxImages)) {
        throw AssistantException(
            fmt::format("A question can carry up to {} images; this one has {}.", MaxImages, images.size()));
    }
    for (const AssistantImage& image : images) CheckOne(image);
}

std::int32_t AssistantImages::BytesOf(std::string_view base64) noexcept {
    std::size_t count = 0;
    std::size_t padding = 0;
    for (const char c : base64) {
        if (IsBase64Blank(c)) continue;
        ++count;
        // Padding counts only at the end: any other character after an "=" starts the run afresh.
        padding = c == '=' ? padding + 1 : 0;
    }
    const std::int64_t cut = count > 1 && padding >= 2 ? 2 : (padding >= 1 ? 1 : 0);
    const auto whole = static_cast<std::int64_t>(count / 4 * 3 + count % 4 * 3 / 4);
    return static_cast<std::int32_t>(std::min<std::int64_t>(whole - cut, std::numeric_limits<std::int32_t>::max()));
}

std::string AssistantImages::Megabytes(std::int64_t bytes) {
    const std::int64_t tenths = (bytes + 50'000) / 100'000;
    if (tenths % 10 == 0) return fmt::format("{}", tenths / 10);
    return fmt::format("{}.{}", tenths / 10, tenths % 10);
}

}  // namespace wrenhold::assistant
