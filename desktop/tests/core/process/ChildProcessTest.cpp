#include "core/process/ChildProcess.h"

#include "core/io/FileDescriptor.h"
#include "core/io/FileIo.h"
#include "core/runtime/Runtime.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>

#include <filesystem>
#include <string>
#include <vector>

namespace wrenhold::core::process {
namespace {

// A shell that writes the numbers of the descriptors it holds into the file it is given. The listing
// and its redirection run in a subshell, so that neither the listing's own descriptor nor the copy
// of standard output a shell keeps while it redirects a command is among them.
std::vector<std::string> ListDescriptorsCommand(const std::filesystem::path& file) {
    return {"/bin/sh", "-c", R"((ls /proc/$$/fd) > "$1"; true)", "sh", file.string()};
}

TEST(ChildProcessTest, AProgramHoldsOnlyTheStandardStreams) {
    // Opened the way a library might: without close-on-exec.
    const FileDescriptor file(::open("/dev/null", O_RDONLY));
    const FileDescriptor socket(::socket(AF_INET, SOCK_STREAM, 0));
    ASSERT_GE(file.Get(), 0);
    ASSERT_GE(socket.Get(), 0);
    ASSERT_EQ(::fcntl(file.Get(), F_GETFD) & FD_CLOEXEC, 0);

    Runtime runtime;
    const wrenhold::testing::TempFolder folder;
    const struct {
        const char* Name;
        bool Launcher;
    } cases[] = {{"a program whose output is read", false}, {"a launcher", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::filesystem::path listing = folder.Path() / (std::string(c.Name) + ".txt");
        const std::vector<std::string> command = ListDescriptorsCommand(listing);
        const int exitCode = c.Launcher ? runtime.RunSync(RunLauncherAsync(command, {}))
                                        : runtime.RunSync(RunProcessAsync(command, {})).ExitCode;
        EXPECT_EQ(exitCode, 0);
        EXPECT_EQ(ReadFileBytes(listing), "0\n1\n2\n");
    }
}

}  // namespace
}  // namespace wrenhold::core::process
