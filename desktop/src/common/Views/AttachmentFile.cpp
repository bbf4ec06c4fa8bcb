#include "common/Views/AttachmentFile.h"

#include "assistant/AssistantImages.h"
#include "core/io/SmallFile.h"

#include <fmt/format.h>

#include <array>
#include <cstddef>
#include <string>
#include <system_error>
#include <utility>

namespace wrenhold::desktop {
namespace {

namespace fs = std::filesystem;
using assistant::AssistantImages;

// The name the user picked, as messages show it (a link's own name, not its target's).
std::string NameOf(const fs::path& path) {
    const fs::path name = path.filename();
    return name.empty() ? path.string() : name.string();
}

[[noreturn]] void Unreadable(const fs::path& path, const std::error_code& error) {
    if (error == std::errc::no_such_file_or_directory) {
        throw AttachmentException(fmt::format("{} is not there any more. Pick the image again.", NameOf(path)));
    }
    throw AttachmentException(fmt::format("{} could not be read: {}. Check that the file is there and that you may "
                                          "read it.",
                                          NameOf(path), error.message()));
}

}  // namespace

std::optional<QString> AttachmentFile::MediaTypeOf(const QString& name) {
    static const std::array<std::pair<QString, QString>, 5> types{{
        {QStringLiteral("png"), QStringLiteral("image/png")},
        {QStringLiteral("jpg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("jpeg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("gif"), QStringLiteral("image/gif")},
        {QStringLiteral("webp"), QStringLiteral("image/webp")},
    }};
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || name.indexOf(QLatin1Char('/'), dot) >= 0) return std::nullopt;
    const QString extension = name.mid(dot + 1).toLower();
    for (const auto& [known, mediaType] : types) {
        if (extension == known) return mediaType;
    }
    return std::nullopt;
}

QByteArray AttachmentFile::Read(const fs::path& path) {
    std::error_code error;
    // Follows the links, so that a link to a picture is read and one to a folder refused.
    const fs::file_status status = fs::status(path, error);
    if (error) Unreadable(path, error);
    if (fs::is_directory(status)) {
        throw AttachmentException(fmt::format("{} is a folder. Pick the images inside it.", NameOf(path)));
    }
    if (!fs::is_regular_file(status)) {
        throw AttachmentException(
            fmt::format("{} is not a regular file. Pick a picture saved as a file.", NameOf(path)));
    }
    const std::uintmax_t size = fs::file_size(path, error);
    if (error) Unreadable(path, error);
    const auto limit = static_cast<std::size_t>(AssistantImages::MaxBytes);
    const std::string tooBig = fmt::format("{} is larger than {} MB, the most an image can be. Pick a smaller one.",
                                           NameOf(path), AssistantImages::MaxBytes / 1'000'000);
    if (size > limit) throw AttachmentException(tooBig);
    std::optional<std::string> bytes;
    try {
        bytes = core::ReadSmallFile(path, limit);
    } catch (const fs::filesystem_error& failure) {
        Unreadable(path, failure.code());
    }
    // What was opened is no longer the small regular file that was looked at: it grew past the limit
    // or was swapped for something else in the meantime.
    if (!bytes) throw AttachmentException(fmt::format("{} changed while it was read. Try again.", NameOf(path)));
    return QByteArray(bytes->data(), static_cast<qsizetype>(bytes->size()));
}

}  // namespace wrenhold::desktop
