#include "app/Services/PreviewFile.h"

#include "core/UserException.h"
#include "core/io/FileDescriptor.h"
#include "core/io/FileIo.h"

#include <QChar>
#include <QList>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <random>
#include <system_error>

namespace wrenhold::desktop {
namespace {

namespace fs = std::filesystem;

constexpr mode_t PrivateFolder = 0700;
constexpr mode_t PrivateFile = 0600;

// The environment's folder when it names an absolute one.
std::optional<fs::path> AbsoluteFrom(const char* variable) {
    const char* value = std::getenv(variable);
    if (value == nullptr || value[0] != '/') return std::nullopt;
    return fs::path(value);
}

// The sentence with the system's words for the error; the error is taken before the sentence is
// built, for building it may change errno.
[[noreturn]] void Fail(int error, const std::string& sentence) {
    throw core::UserException(sentence + " (" + std::generic_category().message(error) + ")");
}

// Makes the folder 0700, or makes sure an existing one is this user's own real folder and closed
// to others; gives it open, so that the file is made in exactly the folder that was checked.
core::FileDescriptor OpenPrivateFolder(const fs::path& folder) {
    std::error_code ignored;
    fs::create_directories(folder.parent_path(), ignored);
    if (::mkdir(folder.c_str(), PrivateFolder) != 0 && errno != EEXIST) {
        const int error = errno;
        Fail(error, "Wrenhold could not make the folder " + folder.string() +
                        " for the preview; check that you may write there.");
    }
    core::FileDescriptor opened(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (opened.Get() < 0) {
        const int error = errno;
        Fail(error, "Wrenhold could not open the preview folder " + folder.string() +
                 "; it must be a folder of yours, not a link. Remove it and try again.");
    }
    struct stat status {};
    if (::fstat(opened.Get(), &status) != 0) {
        const int error = errno;
        Fail(error, "Wrenhold could not read the preview folder " + folder.string() + ".");
    }
    if (status.st_uid != ::geteuid()) {
        throw core::UserException("The preview folder " + folder.string() +
                                  " belongs to another user. Remove it and try again.");
    }
    if ((status.st_mode & 07777) != PrivateFolder && ::fchmod(opened.Get(), PrivateFolder) != 0) {
        const int error = errno;
        Fail(error, "Wrenhold could not close the preview folder " + folder.string() + " to other users.");
    }
    return opened;
}

std::string TemporaryName(std::string_view fileName) {
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::uniform_int_distribution<std::size_t> pick(0, sizeof(Letters) - 2);
    std::string name = "." + std::string(fileName) + ".";
    for (int i = 0; i < 12; ++i) name += Letters[pick(random)];
    return name;
}

}  // namespace

fs::path PreviewFile::Folder() {
    if (std::optional<fs::path> runtime = AbsoluteFrom("XDG_RUNTIME_DIR")) return *runtime / "wrenhold";
    if (std::optional<fs::path> cache = AbsoluteFrom("XDG_CACHE_HOME")) return *cache / "wrenhold";
    if (std::optional<fs::path> home = AbsoluteFrom("HOME")) return *home / ".cache" / "wrenhold";
    throw core::UserException("Wrenhold has no private folder for the preview: set XDG_RUNTIME_DIR or HOME.");
}

std::string PreviewFile::NameFor(std::string_view projectName) {
    QString name;
    const QString given = QString::fromUtf8(projectName.data(), static_cast<qsizetype>(projectName.size()));
    for (const char32_t point : given.toUcs4()) {
        const bool kept = QChar::isLetter(point) || QChar::category(point) == QChar::Number_DecimalDigit;
        if (kept) {
            name += QString::fromUcs4(&point, 1).toLower();
        } else {
            name += QLatin1Char('-');
        }
    }
    return "wrenhold-status-" + name.toStdString() + ".html";
}

fs::path PreviewFile::Write(const fs::path& folder, std::string_view fileName, std::string_view document) {
    const core::FileDescriptor directory = OpenPrivateFolder(folder);
    const fs::path target = folder / fs::path(std::string(fileName));

    std::string temporary;
    core::FileDescriptor file;
    for (int attempt = 0; attempt < 16 && file.Get() < 0; ++attempt) {
        temporary = TemporaryName(fileName);
        file = core::FileDescriptor(::openat(directory.Get(), temporary.c_str(),
                                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, PrivateFile));
        if (file.Get() < 0 && errno != EEXIST) break;
    }
    if (file.Get() < 0) {
        const int error = errno;
        Fail(error, "Wrenhold could not make the preview in " + folder.string() + ".");
    }

    try {
        // The mode is set again in case the user's umask took more than it should.
        if (::fchmod(file.Get(), PrivateFile) != 0) {
            const int error = errno;
            Fail(error, "Wrenhold could not make the preview private.");
        }
        try {
            core::WriteAll(file, document, target);
        } catch (const fs::filesystem_error& failed) {
            Fail(failed.code().value(),
                 "Wrenhold could not write the preview " + target.string() + "; check the free space.");
        }
        if (::fsync(file.Get()) != 0) {
            const int error = errno;
            Fail(error, "Wrenhold could not write the preview " + target.string() + ".");
        }
        // The rename replaces whatever is at the name, a link included, and never follows it.
        if (::renameat(directory.Get(), temporary.c_str(), directory.Get(), target.filename().c_str()) != 0) {
            const int error = errno;
            Fail(error, "Wrenhold could not put the preview at " + target.string() +
                     "; remove what is there and try again.");
        }
    } catch (...) {
        ::unlinkat(directory.Get(), temporary.c_str(), 0);
        throw;
    }
    return target;
}

}  // namespace wrenhold::desktop
