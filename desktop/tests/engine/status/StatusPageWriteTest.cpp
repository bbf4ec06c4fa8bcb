#include "engine/status/StatusPage.h"

#include "core/io/FileIo.h"
#include "core/runtime/CancelSource.h"
#include "core/runtime/OperationCanceledException.h"
#include "core/runtime/Runtime.h"
#include "engine/status/StatusPageSample.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

namespace wrenhold::ondrel {
namespace {

namespace fs = std::filesystem;

class StatusPageWriteTest : public ::testing::Test {
protected:
    void Write(const fs::path& path, std::string document, core::CancelToken token = {}) {
        runtime_.RunSync(StatusPage::WriteAsync(runtime_, path.string(), std::move(document), std::move(token)));
    }

    // Every file under the folder, by its path inside it.
    std::vector<std::string> Files() const {
        std::vector<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder_.Path())) {
            if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), folder_.Path()).string());
        }
        return files;
    }

    static mode_t ModeOf(const fs::path& path) {
        struct stat entry {};
        if (::stat(path.c_str(), &entry) != 0) throw std::runtime_error("stat " + path.string());
        return entry.st_mode & 07777;
    }

    core::Runtime runtime_;
    testing::TempFolder folder_;
};

TEST_F(StatusPageWriteTest, WritesTheDocumentAsItIsIntoFoldersItMakes) {
    const std::string page = StatusPage::Render(sample::SamplePage());
    const fs::path path = folder_.Path() / "site" / "status" / "index.html";
    Write(path, page);
    const std::string written = core::ReadFileBytes(path);
    EXPECT_EQ(written, page);
    EXPECT_TRUE(written.starts_with("<!doctype html>\n"));  // no byte-order mark
    EXPECT_EQ(ModeOf(path), 0644U);
    EXPECT_EQ(Files(), std::vector<std::string>{"site/status/index.html"});
}

TEST_F(StatusPageWriteTest, WritingOverAPageLeavesTheWholeNewOneAndNoTemporaryFile) {
    const fs::path path = folder_.Path() / "status.html";
    Write(path, std::string(100'000, 'o'));
    Write(path, "new page\n");
    EXPECT_EQ(core::ReadFileBytes(path), "new page\n");
    EXPECT_EQ(Files(), std::vector<std::string>{"status.html"});
}

TEST_F(StatusPageWriteTest, ACancelledWriteLeavesThePageAsItWas) {
    const fs::path path = folder_.Path() / "status.html";
    Write(path, "old page\n");
    core::CancelSource source;
    source.Cancel();
    EXPECT_THROW(Write(path, "new page\n", source.Token()), core::OperationCanceledException);
    EXPECT_EQ(core::ReadFileBytes(path), "old page\n");
    EXPECT_EQ(Files(), std::vector<std::string>{"status.html"});
}

TEST_F(StatusPageWriteTest, AFailureReachesTheCallerAndTheTargetIsUntouched) {
    const fs::path blocker = folder_.Path() / "taken";
    Write(blocker, "a file where a folder should be");
    EXPECT_THROW(Write(blocker / "status.html", "page"), fs::filesystem_error);

    const fs::path folderTarget = folder_.Path() / "a-folder";
    fs::create_directory(folderTarget);
    EXPECT_THROW(Write(folderTarget, "page"), fs::filesystem_error);
    EXPECT_TRUE(fs::is_directory(folderTarget));
    EXPECT_EQ(Files(), std::vector<std::string>{"taken"});
}

}  // namespace
}  // namespace wrenhold::ondrel
