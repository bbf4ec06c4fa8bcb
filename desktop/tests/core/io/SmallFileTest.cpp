#include "core/io/SmallFile.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

namespace wrenhold::core {
namespace {

namespace fs = std::filesystem;

TEST(SmallFileTest, ARegularFileIsReadWholeUpToItsLimitAndNothingElseIsRead) {
    const testing::TempFolder folder;
    const fs::path exact = folder.Path() / "exact";
    const fs::path larger = folder.Path() / "larger";
    const fs::path empty = folder.Path() / "empty";
    const fs::path linked = folder.Path() / "linked";
    const fs::path pipe = folder.Path() / "pipe";
    std::ofstream(exact, std::ios::binary) << std::string(8, 'k');
    std::ofstream(larger, std::ios::binary) << std::string(9, 'k');
    std::ofstream(empty, std::ios::binary);
    fs::create_symlink(exact, linked);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);

    EXPECT_EQ(ReadSmallFile(exact, 8), std::string(8, 'k'));
    EXPECT_EQ(ReadSmallFile(linked, 8), std::string(8, 'k'));
    EXPECT_EQ(ReadSmallFile(empty, 8), std::string());
    EXPECT_EQ(ReadSmallFile(larger, 8), std::nullopt);
    EXPECT_EQ(ReadSmallFile(folder.Path(), 8), std::nullopt);
    // A pipe with no writer is refused at once instead of waited on.
    EXPECT_EQ(ReadSmallFile(pipe, 8), std::nullopt);
}

TEST(SmallFileTest, AMissingFileIsTheSystemsNotFoundError) {
    const testing::TempFolder folder;
    try {
        (void)ReadSmallFile(folder.Path() / "none", 8);
        FAIL() << "read a missing file";
    } catch (const fs::filesystem_error& error) {
        EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
        EXPECT_EQ(error.path1(), folder.Path() / "none");
    }
}

}  // namespace
}  // namespace wrenhold::core
