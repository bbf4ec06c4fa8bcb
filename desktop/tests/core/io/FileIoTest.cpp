#include "core/io/FileIo.h"

#include "core/runtime/CancelSource.h"
#include "core/runtime/OperationCanceledException.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace wrenhold::core {
namespace {

namespace fs = std::filesystem;

std::size_t EntryCount(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

mode_t ModeOf(const fs::path& path) {
    struct stat entry {};
    if (::stat(path.c_str(), &entry) != 0) throw fs::filesystem_error("stat", path, {errno, std::generic_category()});
    return entry.st_mode & 07777;
}

// The mode a new file gets under this process's umask.
mode_t NewFileMode(mode_t requested) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return requested & ~mask;
}

// What a folder holds before a save: a file with "old" in it and a mode, or a link to a target as
// written (relative or not).
struct Entry {
    const char* Path;
    const char* LinkTo;
    mode_t Mode;
};

struct SaveCase {
    const char* Name;
    std::vector<Entry> Before;
    const char* SavedAs;
    FileAccess Access;
    const char* Changed;                // the file that must hold the new text
    std::optional<mode_t> ExpectedMode;  // none: a new file's mode under the umask
};

TEST(FileIoTest, ReplaceFileCreatesThenReplacesWholeAndLeavesNothingElse) {
    const testing::TempFolder folder;
    const fs::path path = folder.Path() / "shop.ondrel.json";
    ReplaceFile(path, "first and longer\r\n");
    EXPECT_EQ(ReadFileBytes(path), "first and longer\r\n");
    ReplaceFile(path, "second");
    EXPECT_EQ(ReadFileBytes(path), "second");
    EXPECT_EQ(EntryCount(folder.Path()), 1U);
}

TEST(FileIoTest, UserOnlyFilesCanBeReadByTheOwnerAlone) {
    const testing::TempFolder folder;
    const fs::path path = folder.Path() / "crash.txt";
    ReplaceFile(path, "x", FileAccess::UserOnly);
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

// Sets the process's umask for a while and puts the old one back.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;
    ~ScopedUmask() { ::umask(old_); }

private:
    mode_t old_;
};

TEST(FileIoTest, PublicFilesAreReadableByEveryoneWhateverTheUmask) {
    const testing::TempFolder folder;
    const fs::path path = folder.Path() / "status.html";
    {
        const ScopedUmask narrow(077);
        ReplaceFile(path, "x", FileAccess::Public);
    }
    EXPECT_EQ(ModeOf(path), 0644U);
}

TEST(FileIoTest, ASaveKeepsLinksAndTheModeOfTheFileItReplaces) {
    const SaveCase cases[] = {
        {"owner-only file", {{"a.json", nullptr, 0600}}, "a.json", FileAccess::Default, "a.json", 0600},
        {"group-readable file", {{"a.json", nullptr, 0640}}, "a.json", FileAccess::Default, "a.json", 0640},
        {"owner-only access narrows a wider file",
         {{"a.log", nullptr, 0644}},
         "a.log",
         FileAccess::UserOnly,
         "a.log",
         0600},
        {"link to a file",
         {{"real/a.json", nullptr, 0640}, {"a.json", "real/a.json", 0}},
         "a.json",
         FileAccess::Default,
         "real/a.json",
         0640},
        {"chain of two links",
         {{"real/a.json", nullptr, 0600}, {"middle.json", "real/a.json", 0}, {"a.json", "middle.json", 0}},
         "a.json",
         FileAccess::Default,
         "real/a.json",
         0600},
        {"relative link into another folder",
         {{"real/a.json", nullptr, 0660}, {"links/a.json", "../real/a.json", 0}},
         "links/a.json",
         FileAccess::Default,
         "real/a.json",
         0660},
        {"link that leads nowhere yet", {{"a.json", "real/new.json", 0}}, "a.json", FileAccess::Default,
         "real/new.json", std::nullopt},
        {"new file", {}, "a.json", FileAccess::Default, "a.json", std::nullopt},
        {"public access keeps the mode of the file it replaces",
         {{"a.html", nullptr, 0640}},
         "a.html",
         FileAccess::Public,
         "a.html",
         0640},
    };
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const testing::TempFolder folder;
        fs::create_directories(folder.Path() / "real");
        fs::create_directories(folder.Path() / "links");
        for (const Entry& entry : c.Before) {
            const fs::path path = folder.Path() / entry.Path;
            if (entry.LinkTo != nullptr) {
                fs::create_symlink(entry.LinkTo, path);
            } else {
                ReplaceFile(path, "old");
                fs::permissions(path, static_cast<fs::perms>(entry.Mode));
            }
        }

        ReplaceFile(folder.Path() / c.SavedAs, "new", c.Access);

        EXPECT_EQ(ReadFileBytes(folder.Path() / c.Changed), "new");
        EXPECT_FALSE(fs::is_symlink(folder.Path() / c.Changed));
        EXPECT_EQ(ModeOf(folder.Path() / c.Changed), c.ExpectedMode.value_or(NewFileMode(0666)));
        for (const Entry& entry : c.Before) {
            if (entry.LinkTo != nullptr) {
                const fs::path link = folder.Path() / entry.Path;
                ASSERT_TRUE(fs::is_symlink(link)) << entry.Path;
                EXPECT_EQ(fs::read_symlink(link), entry.LinkTo);
            }
        }
        for (const auto& found : fs::recursive_directory_iterator(folder.Path())) {
            EXPECT_NE(found.path().extension(), ".tmp") << found.path();
        }
    }
}

TEST(FileIoTest, ASaveKeepsTheOwnerAndGroupOfTheFileItReplaces) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    constexpr uid_t Nobody = 65534;
    constexpr gid_t NoGroup = 65534;
    const testing::TempFolder folder;
    const fs::path path = folder.Path() / "shared.json";
    ReplaceFile(path, "old");
    ASSERT_EQ(::chown(path.c_str(), Nobody, NoGroup), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);

    ReplaceFile(path, "new");

    struct stat entry {};
    ASSERT_EQ(::stat(path.c_str(), &entry), 0);
    EXPECT_EQ(entry.st_uid, Nobody);
    EXPECT_EQ(entry.st_gid, NoGroup);
    EXPECT_EQ(entry.st_mode & 07777, 0640U);
    EXPECT_EQ(ReadFileBytes(path), "new");
}

TEST(FileIoTest, ALoopOfLinksIsTheSystemsLoopError) {
    const testing::TempFolder folder;
    fs::create_symlink("b", folder.Path() / "a");
    fs::create_symlink("a", folder.Path() / "b");
    try {
        ReplaceFile(folder.Path() / "a", "x");
        FAIL() << "wrote through a loop of links";
    } catch (const fs::filesystem_error& error) {
        EXPECT_EQ(error.code(), std::errc::too_many_symbolic_link_levels);
    }
    EXPECT_TRUE(fs::is_symlink(folder.Path() / "a"));
    EXPECT_EQ(EntryCount(folder.Path()), 2U);
}

TEST(FileIoTest, ACancelledWriteKeepsTheOldContentAndLeavesNoTemporaryFile) {
    const testing::TempFolder folder;
    const fs::path path = folder.Path() / "a.json";
    ReplaceFile(path, "old");
    CancelSource source;
    source.Cancel();
    EXPECT_THROW(ReplaceFile(path, "new", FileAccess::Default, source.Token()), OperationCanceledException);
    EXPECT_EQ(ReadFileBytes(path), "old");
    EXPECT_EQ(EntryCount(folder.Path()), 1U);
}

TEST(FileIoTest, AFailedMoveLeavesNoTemporaryFile) {
    const testing::TempFolder folder;
    const fs::path target = folder.Path() / "taken";
    fs::create_directory(target);
    fs::create_directory(target / "inside");  // rename over a folder that is not empty fails
    EXPECT_THROW(ReplaceFile(target, "x"), fs::filesystem_error);
    EXPECT_EQ(EntryCount(folder.Path()), 1U);
}

TEST(FileIoTest, AMissingFileOrFolderIsTheSystemsNotFoundError) {
    const testing::TempFolder folder;
    try {
        (void)ReadFileBytes(folder.Path() / "none.json");
        FAIL() << "read a missing file";
    } catch (const fs::filesystem_error& error) {
        EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
        EXPECT_EQ(error.path1(), folder.Path() / "none.json");
    }
    EXPECT_THROW(ReplaceFile(folder.Path() / "no" / "file", "x"), fs::filesystem_error);
}

}  // namespace
}  // namespace wrenhold::core
