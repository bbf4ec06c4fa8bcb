#include "app/Services/PreviewFile.h"

#include "core/UserException.h"
#include "core/io/FileIo.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace wrenhold::desktop {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) { return core::ReadFileBytes(path); }

void Write(const fs::path& path, const std::string& content) { std::ofstream(path, std::ios::binary) << content; }

mode_t ModeOf(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// Sets an environment variable for one test and puts the old value back.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        Set(value);
    }
    ~ScopedVariable() { Set(old_); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    void Set(const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name_, value->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    const char* name_;
    std::optional<std::string> old_;
};

TEST(PreviewFileTest, TheNameKeepsLettersAndDigitsInLowerCaseAndDashesTheRest) {
    struct Case {
        const char* Project;
        const char* File;
    };
    const Case cases[] = {
        {"Shop", "wrenhold-status-shop.html"},
        {"My Shop", "wrenhold-status-my-shop.html"},
        {"a..b/../c", "wrenhold-status-a--b----c.html"},
        {"\xC3\x9C" "ber 2", "wrenhold-status-\xC3\xBC" "ber-2.html"},
        {" ", "wrenhold-status--.html"},
    };
    for (const Case& c : cases) EXPECT_EQ(PreviewFile::NameFor(c.Project), c.File) << c.Project;
}

TEST(PreviewFileTest, TheFolderIsTheRuntimeFolderElseTheCacheFolder) {
    struct Case {
        const char* Name;
        std::optional<std::string> Runtime;
        std::optional<std::string> Cache;
        std::string Folder;
    };
    const Case cases[] = {
        {"runtime folder", "/run/user/1000", "/home/u/.cache", "/run/user/1000/wrenhold"},
        {"relative runtime folder", "run", "/home/u/.cache", "/home/u/.cache/wrenhold"},
        {"no runtime folder", std::nullopt, "/home/u/.cache", "/home/u/.cache/wrenhold"},
        {"neither", std::nullopt, std::nullopt, "/home/u/.cache/wrenhold"},
    };
    const ScopedVariable home("HOME", "/home/u");
    for (const Case& c : cases) {
        const ScopedVariable runtime("XDG_RUNTIME_DIR", c.Runtime);
        const ScopedVariable cache("XDG_CACHE_HOME", c.Cache);
        EXPECT_EQ(PreviewFile::Folder(), fs::path(c.Folder)) << c.Name;
    }
}

TEST(PreviewFileTest, AMissingFolderIsMadePrivateAndTheFileIsOnlyTheUsers) {
    const wrenhold::testing::TempFolder temp;
    const fs::path folder = temp.Path() / "cache" / "wrenhold";
    const fs::path written = PreviewFile::Write(folder, "wrenhold-status-shop.html", "<html>shop</html>");
    EXPECT_EQ(written, folder / "wrenhold-status-shop.html");
    EXPECT_EQ(Read(written), "<html>shop</html>");
    EXPECT_EQ(ModeOf(folder), 0700U);
    EXPECT_EQ(ModeOf(written), 0600U);
    // Nothing but the page is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST(PreviewFileTest, AnExistingFolderOpenToOthersIsClosedAndAnOldPageReplaced) {
    const wrenhold::testing::TempFolder temp;
    const fs::path folder = temp.Path() / "wrenhold";
    fs::create_directory(folder);
    ::chmod(folder.c_str(), 0777);
    Write(folder / "page.html", "old");
    ::chmod((folder / "page.html").c_str(), 0644);

    const fs::path written = PreviewFile::Write(folder, "page.html", "new");
    EXPECT_EQ(Read(written), "new");
    EXPECT_EQ(ModeOf(folder), 0700U);
    EXPECT_EQ(ModeOf(written), 0600U);
}

TEST(PreviewFileTest, APlantedLinkOrHardLinkAtTheNameIsReplacedNeverWrittenThrough) {
    struct Case {
        const char* Name;
        bool Symbolic;
    };
    for (const Case c : {Case{"symbolic link", true}, Case{"hard link", false}}) {
        const wrenhold::testing::TempFolder temp;
        const fs::path folder = temp.Path() / "wrenhold";
        fs::create_directory(folder);
        ::chmod(folder.c_str(), 0700);
        const fs::path victim = temp.Path() / "victim.txt";
        Write(victim, "keep me");
        const fs::path name = folder / "page.html";
        if (c.Symbolic) {
            fs::create_symlink(victim, name);
        } else {
            fs::create_hard_link(victim, name);
        }

        PreviewFile::Write(folder, "page.html", "the page");
        EXPECT_EQ(Read(victim), "keep me") << c.Name;
        EXPECT_FALSE(fs::is_symlink(name)) << c.Name;
        EXPECT_EQ(Read(name), "the page") << c.Name;
        EXPECT_EQ(ModeOf(name), 0600U) << c.Name;
    }
}

TEST(PreviewFileTest, AFolderThatIsALinkIsRefusedAndNothingIsWrittenWhereItPoints) {
    const wrenhold::testing::TempFolder temp;
    const fs::path elsewhere = temp.Path() / "elsewhere";
    fs::create_directory(elsewhere);
    const fs::path folder = temp.Path() / "wrenhold";
    fs::create_directory_symlink(elsewhere, folder);

    try {
        PreviewFile::Write(folder, "page.html", "the page");
        FAIL() << "a linked folder was written into";
    } catch (const core::UserException& refused) {
        EXPECT_NE(std::string(refused.what()).find("not a link"), std::string::npos) << refused.what();
    }
    EXPECT_TRUE(fs::is_empty(elsewhere));
}

TEST(PreviewFileTest, AFolderOfAnotherUserIsRefusedWithASentenceAndLeftAsItWas) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a folder to another user needs root";
    constexpr uid_t Nobody = 65534;
    const wrenhold::testing::TempFolder temp;
    const fs::path folder = temp.Path() / "wrenhold";
    fs::create_directory(folder);
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    ASSERT_EQ(::chown(folder.c_str(), Nobody, Nobody), 0);

    try {
        PreviewFile::Write(folder, "page.html", "the page");
        FAIL() << "another user's folder was written into";
    } catch (const core::UserException& refused) {
        EXPECT_EQ(std::string(refused.what()),
                  "The preview folder " + folder.string() + " belongs to another user. Remove it and try again.");
    }
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_EQ(ModeOf(folder), 0755U);
}

TEST(PreviewFileTest, SomethingThatIsNotAFileAtTheNameFailsWithASentenceAndLeavesNoTemporaryFile) {
    const wrenhold::testing::TempFolder temp;
    const fs::path folder = temp.Path() / "wrenhold";
    fs::create_directories(folder / "page.html" / "inside");
    try {
        PreviewFile::Write(folder, "page.html", "the page");
        FAIL() << "a folder at the name was replaced";
    } catch (const core::UserException& refused) {
        EXPECT_NE(std::string(refused.what()).find("remove what is there and try again"), std::string::npos)
            << refused.what();
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    EXPECT_TRUE(fs::exists(folder / "page.html" / "inside"));
}

}  // namespace
}  // namespace wrenhold::desktop
