#include "common/Settings/StoreFile.h"

#include "common/Settings/StoreFileTesting.h"
#include "core/io/FileIo.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace wrenhold::desktop {
namespace {

namespace fs = std::filesystem;
using testing::Entries;

class StoreFileTest : public ::testing::Test {
protected:
    wrenhold::testing::TempFolder folder_;
};

TEST_F(StoreFileTest, WritesTheTextWholeIntoFoldersItCreates) {
    const fs::path path = folder_.Path() / "a" / "b" / "desktop.json";
    StoreFile::Write(path, "{\r\n  \"x\": 1\r\n}");
    EXPECT_EQ(core::ReadFileBytes(path), "{\r\n  \"x\": 1\r\n}");
    StoreFile::Write(path, "{}");
    EXPECT_EQ(core::ReadFileBytes(path), "{}");
    EXPECT_EQ(Entries(path.parent_path()), std::vector<std::string>{"desktop.json"});
}

TEST_F(StoreFileTest, AFailedWriteLeavesTheOldFileAndNoTemporaryOne) {
    const fs::path path = folder_.Path() / "desktop.json";
    StoreFile::Write(path, "the old settings");
    {
        const testing::FileSizeLimit full;
        EXPECT_THROW(StoreFile::Write(path, "the new settings, longer than the disk allows"), fs::filesystem_error);
    }
    EXPECT_EQ(core::ReadFileBytes(path), "the old settings");
    EXPECT_EQ(Entries(folder_.Path()), std::vector<std::string>{"desktop.json"});
}

TEST_F(StoreFileTest, AFolderThatCannotBeMadeReachesTheCaller) {
    StoreFile::Write(folder_.Path() / "taken", "a file where the folder should be");
    EXPECT_THROW(StoreFile::Write(folder_.Path() / "taken" / "desktop.json", "{}"), fs::filesystem_error);
    EXPECT_EQ(Entries(folder_.Path()), std::vector<std::string>{"taken"});
}

// Two writers at once (two copies of the program): a reader sees one whole text or the other, never
// a part, and no temporary file stays behind.
TEST_F(StoreFileTest, ConcurrentWritersEachReplaceTheWholeFile) {
    const fs::path path = folder_.Path() / "ondrel-desktop.json";
    const std::string first(4096, 'a');
    const std::string second(8192, 'b');
    StoreFile::Write(path, first);
    std::atomic<bool> done = false;
    std::atomic<int> torn = 0;
    std::thread reader([&] {
        while (!done) {
            const std::string seen = core::ReadFileBytes(path);
            if (seen != first && seen != second) ++torn;
        }
    });
    auto write = [&](const std::string& text) {
        for (int round = 0; round < 100; ++round) StoreFile::Write(path, text);
    };
    std::thread writerA(write, first);
    std::thread writerB(write, second);
    writerA.join();
    writerB.join();
    done = true;
    reader.join();
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(Entries(folder_.Path()), std::vector<std::string>{"ondrel-desktop.json"});
}

TEST_F(StoreFileTest, KeepDamagedCopiesTheBytesAsideReplacingAnOlderCopy) {
    const fs::path path = folder_.Path() / "desktop.json";
    StoreFile::Write(path, "first damage");
    StoreFile::KeepDamaged(path);
    StoreFile::Write(path, "{ // second damage");
    StoreFile::KeepDamaged(path);
    EXPECT_EQ(core::ReadFileBytes(folder_.Path() / "desktop.json.damaged"), "{ // second damage");
    EXPECT_EQ(core::ReadFileBytes(path), "{ // second damage");
}

TEST_F(StoreFileTest, KeepDamagedGoesOnQuietlyWhenNoCopyCanBeMade) {
    const fs::path path = folder_.Path() / "desktop.json";
    StoreFile::Write(path, "damaged");
    fs::create_directories(folder_.Path() / "desktop.json.damaged" / "in the way");
    StoreFile::KeepDamaged(path);
    StoreFile::KeepDamaged(folder_.Path() / "missing.json");
    EXPECT_TRUE(fs::is_directory(folder_.Path() / "desktop.json.damaged"));
    EXPECT_EQ(Entries(folder_.Path()), (std::vector<std::string>{"desktop.json", "desktop.json.damaged"}));
}

}  // namespace
}  // namespace wrenhold::desktop
