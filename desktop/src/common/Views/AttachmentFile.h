#pragma once

#include "core/UserException.h"

#include <QByteArray>
#include <QString>

#include <filesystem>
#include <optional>

namespace wrenhold::desktop {

// A picture file that cannot be attached; the message says which file and what to do.
class AttachmentException : public core::UserException {
public:
    using core::UserException::UserException;
};

// The picture files a user attaches to a question to the assistant: the media type a file's name
// stands for, and the bytes of one file, read within the assistant's limit for one image.
class AttachmentFile {
public:
    // "image/png", "image/jpeg", "image/gif" or "image/webp" from the name's extension in any case;
    // none for any other name. The content is never looked at.
    [[nodiscard]] static std::optional<QString> MediaTypeOf(const QString& name);

    // The bytes of the file at `path`, after its links, when it is a regular file of at most the
    // image limit (AssistantImages::MaxBytes). The size is looked at before anything is read, and no
    // more than one byte past the limit is ever read, so a big file or one that grows costs nothing;
    // folders, pipes and devices are never opened for reading. Fails with AttachmentException, whose
    // message names the file. Blocking: call it off the Qt thread.
    [[nodiscard]] static QByteArray Read(const std::filesystem::path& path);
};

}  // namespace wrenhold::desktop
