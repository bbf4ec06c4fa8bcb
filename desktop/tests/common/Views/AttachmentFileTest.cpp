#include "common/Views/AttachmentFile.h"

#include "assistant/AssistantImages.h"
#include "core/io/FileIo.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace wrenhold::desktop {
namespace {

namespace fs = std::filesystem;
constexpr auto Limit = static_cast<std::size_t>(assistant::AssistantImages::MaxBytes);

struct NameCase {
    const char* Name;
    std::optional<const char*> MediaType;
};

TEST(AttachmentFileTest, TakesTheMediaTypeFromTheExtensionInAnyCase) {
    const NameCase cases[] = {
        {"shot.png", "image/png"},      {"SHOT.PNG", "image/png"},         {"a.b/photo.jpg", "image/jpeg"},
        {"photo.JPEG", "image/jpeg"},   {"loop.gif", "image/gif"},         {"pic.WebP", "image/webp"},
        {"photo.jpg.txt", std::nullopt}, {"notes.txt", std::nullopt},      {"png", std::nullopt},
        {"folder.png/file", std::nullopt}, {"", std::nullopt},             {"shot.png.", std::nullopt},
    };
    for (const NameCase& c : cases) {
        const std::optional<QString> type = AttachmentFile::MediaTypeOf(QString::fromUtf8(c.Name));
        if (c.MediaType) {
            EXPECT_EQ(type, QString::fromUtf8(*c.MediaType)) << c.Name;
        } else {
            EXPECT_EQ(type, std::nullopt) << c.Name;
        }
    }
}

class AttachmentFileReadTest : public ::testing::Test {
protected:
    fs::path Write(const std::string& name, std::size_t size, char fill = 'x') {
        const fs::path path = folder_.Path() / name;
        core::ReplaceFile(path, std::string(size, fill));
        return path;
    }

    // The message Read fails with; fails the test when Read succeeds.
    static std::string Failure(const fs::path& path) {
        try {
            static_cast<void>(AttachmentFile::Read(path));
        } catch (const AttachmentException& failure) {
            return failure.what();
        }
        ADD_FAILURE() << path << " was read";
        return {};
    }

    testing::TempFolder folder_;
};

TEST_F(AttachmentFileReadTest, ReadsAFileOfExactlyTheLimitWhole) {
    const QByteArray bytes = AttachmentFile::Read(Write("full.png", Limit, 'p'));
    EXPECT_EQ(bytes.size(), static_cast<qsizetype>(Limit));
    EXPECT_EQ(bytes.count('p'), static_cast<qsizetype>(Limit));
}

TEST_F(AttachmentFileReadTest, ReadsASmallFileUnchanged) {
    const fs::path path = folder_.Path() / "small.png";
    core::ReplaceFile(path, std::string("\x89PNG\r\n\0\x1a", 8));
    EXPECT_EQ(AttachmentFile::Read(path), QByteArray("\x89PNG\r\n\0\x1a", 8));
}

TEST_F(AttachmentFileReadTest, RefusesAFileOneBytePastTheLimit) {
    EXPECT_EQ(Failure(Write("big.png", Limit + 1)),
              "big.png is larger than 4 MB, the most an image can be. Pick a smaller one.");
}

TEST_F(AttachmentFileReadTest, RefusesALinkToAHugeFileWithoutReadingIt) {
    // A sparse file of 8 GB: reading it whole would take the memory and the time it names.
    const fs::path huge = folder_.Path() / "huge.bin";
    core::ReplaceFile(huge, "");
    fs::resize_file(huge, std::uintmax_t{8} << 30U);
    const fs::path link = folder_.Path() / "link.png";
    fs::create_symlink(huge, link);
    EXPECT_EQ(Failure(link), "link.png is larger than 4 MB, the most an image can be. Pick a smaller one.");
}

TEST_F(AttachmentFileReadTest, ReadsThePictureALinkLeadsTo) {
    const fs::path target = Write("target.bin", 10, 't');
    const fs::path link = folder_.Path() / "shot.png";
    fs::create_symlink(target, link);
    EXPECT_EQ(AttachmentFile::Read(link), QByteArray(10, 't'));
}

TEST_F(AttachmentFileReadTest, RefusesAFolderAndALinkToOne) {
    const fs::path folder = folder_.Path() / "album.png";
    fs::create_directory(folder);
    EXPECT_EQ(Failure(folder), "album.png is a folder. Pick the images inside it.");
    const fs::path link = folder_.Path() / "album-link.png";
    fs::create_directory_symlink(folder, link);
    EXPECT_EQ(Failure(link), "album-link.png is a folder. Pick the images inside it.");
}

TEST_F(AttachmentFileReadTest, RefusesAPipeWithoutWaitingForAWriter) {
    const fs::path fifo = folder_.Path() / "pipe.png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(Failure(fifo), "pipe.png is not a regular file. Pick a picture saved as a file.");
}

TEST_F(AttachmentFileReadTest, RefusesADevice) {
    EXPECT_EQ(Failure("/dev/zero"), "zero is not a regular file. Pick a picture saved as a file.");
}

TEST_F(AttachmentFileReadTest, SaysWhenAFileIsGoneOrUnreachable) {
    EXPECT_EQ(Failure(folder_.Path() / "gone.png"), "gone.png is not there any more. Pick the image again.");
    const fs::path dangling = folder_.Path() / "dangling.png";
    fs::create_symlink(folder_.Path() / "nothing", dangling);
    EXPECT_EQ(Failure(dangling), "dangling.png is not there any more. Pick the image again.");
    // A path through a file, as if it were a folder.
    const fs::path plain = Write("plain.txt", 3);
    EXPECT_EQ(Failure(plain / "x.png"),
              "x.png could not be read: Not a directory. Check that the file is there and that you may read it.");
}

TEST_F(AttachmentFileReadTest, SaysWhenAFileCannotBeRead) {
    // A regular file that opens but fails to read (its first page is not mapped), for root too.
    EXPECT_EQ(Failure("/proc/self/mem"),
              "mem could not be read: Input/output error. Check that the file is there and that you may read it.");
}

}  // namespace
}  // namespace wrenhold::desktop
