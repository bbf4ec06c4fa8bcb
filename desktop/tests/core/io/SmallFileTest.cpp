#include "core/io/SmallFile.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <variant>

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

TEST(SmallFileTest, WhatIsNotASmallRegularFileIsRefusedUnreadWithTheReason) {
    const testing::TempFolder folder;
    const fs::path larger = folder.Path() / "larger";
    const fs::path pipe = folder.Path() / "pipe";
    const fs::path socketPath = folder.Path() / "socket";
    std::ofstream(larger, std::ios::binary) << std::string(9, 'k');
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    socketPath.string().copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

    using Reason = SmallFileRefusal::Reason;
    const struct {
        const char* Name;
        fs::path Path;
        SmallFileRefusal Refusal;
    } cases[] = {
        {"folder", folder.Path(), {Reason::Folder}},
        {"pipe without a writer", pipe, {Reason::Pipe}},
        {"endless device", "/dev/zero", {Reason::Device}},
        {"socket", socketPath, {Reason::Socket}},
        {"one byte too many", larger, {Reason::TooLarge, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::variant<std::string, SmallFileRefusal> read = ReadSmallFileOrRefusal(c.Path, 8);
        ASSERT_TRUE(std::holds_alternative<SmallFileRefusal>(read));
        EXPECT_EQ(std::get<SmallFileRefusal>(read), c.Refusal);
    }
    ::close(listener);
}

TEST(SmallFileTest, AFileUnderAHugeBoundTakesOnlyTheMemoryItNeeds) {
    const testing::TempFolder folder;
    const fs::path small = folder.Path() / "small";
    std::ofstream(small, std::ios::binary) << "twelve bytes";
    // Far more than the machine could give, were the bound reserved up front.
    EXPECT_EQ(ReadSmallFile(small, std::size_t{1} << 42), "twelve bytes");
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
