#include "common/ServiceControl/ToolLookup.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace wrenhold::desktop {
namespace {

namespace fs = std::filesystem;

// The user the lookups are made for in the table below, who owns some of its folders; root owns the
// rest, as the tests run as root. Nobody is the other user.
constexpr uid_t You = 4242;
constexpr uid_t Nobody = 65534;

constexpr fs::perms Shared = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec;

class ToolLookupTest : public ::testing::Test {
protected:
    // A folder that only its owner may write to, holding the programs named.
    fs::path Folder(const std::string& name, std::initializer_list<const char*> programs = {"wrenhold"}) {
        const fs::path folder = root_.Path() / name;
        fs::create_directories(folder);
        fs::permissions(folder, Shared);
        for (const char* program : programs) {
            std::ofstream(folder / program) << "#!/bin/sh\n";
            fs::permissions(folder / program, fs::perms::owner_all);
        }
        return folder;
    }

    std::optional<std::string> Found(const fs::path& program, const std::string& path) const {
        return ToolLookup::FindWrenhold(program, path, ::getuid()).Path;
    }

    wrenhold::testing::TempFolder root_;
};

TEST_F(ToolLookupTest, TakesTheToolBesideTheProgramInTheOrderGiven) {
    const fs::path program = Folder("app/bin", {});
    const std::string path = Folder("path").string();
    EXPECT_EQ(Found(program, path), (root_.Path() / "path/wrenhold").string());
    Folder("app/bin", {"wrenhold"});
    EXPECT_EQ(Found(program, path), (program / "wrenhold").string());
    Folder("app/bin/cli");
    EXPECT_EQ(Found(program, path), (program / "cli/wrenhold").string());
    Folder("app/cli");
    EXPECT_EQ(Found(program, path), (root_.Path() / "app/cli/wrenhold").string());
}

TEST_F(ToolLookupTest, SkipsBlankRelativeAndWorldWritablePathFolders) {
    const fs::path program = Folder("app", {});
    const fs::path open = Folder("open");
    fs::permissions(open, fs::perms::all);
    const fs::path trusted = Folder("trusted");
    const std::string path = " : ::relative:" + open.string() + ": " + trusted.string() + " ";
    EXPECT_EQ(Found(program, path), (trusted / "wrenhold").string());
    EXPECT_EQ(Found(program, open.string()), std::nullopt);
    EXPECT_EQ(Found(program, ""), std::nullopt);
}

TEST_F(ToolLookupTest, TakesOnlyAProgramThatMayRun) {
    const fs::path program = Folder("app", {});
    const fs::path plain = Folder("plain", {});
    std::ofstream(plain / "wrenhold") << "text";
    fs::create_directories(Folder("folder", {}) / "wrenhold");
    EXPECT_EQ(Found(program, plain.string() + ":" + (root_.Path() / "folder").string()), std::nullopt);
    EXPECT_EQ(ToolLookup::FindOnPath("pkexec", Folder("tools", {"pkexec"}).string(), ::getuid()).Path,
              (root_.Path() / "tools/pkexec").string());
}

// The folders of one case, made under the test's own folder: `parent` and, inside it, `folder`
// holding the program, each with the owner and mode given.
struct Layout {
    uid_t ParentOwner = 0;
    fs::perms ParentMode = Shared;
    uid_t FolderOwner = 0;
    fs::perms FolderMode = Shared;
    uid_t FileOwner = 0;
    fs::perms FileMode = fs::perms::owner_all;
};

TEST_F(ToolLookupTest, TakesOnlyAProgramThatNoOneButTheUserAndRootCanChange) {
    const fs::perms sticky = fs::perms::all | fs::perms::sticky_bit;
    const fs::perms groupWrites = Shared | fs::perms::group_write;
    const struct {
        const char* Name;
        Layout Made;
        // The end of the sentence that passes the program over, with {parent} and {folder} in it;
        // empty when the program is taken.
        std::string Why;
    } cases[] = {
        {"your folder", {.FolderOwner = You}, ""},
        {"root's folder", {}, ""},
        {"your folder under a sticky folder every user may write to, as /tmp is",
         {.ParentMode = sticky, .FolderOwner = You},
         ""},
        {"your program in a sticky folder", {.FolderMode = sticky, .FileOwner = You}, ""},
        {"a folder its group may write to",
         {.FolderMode = groupWrites},
         "the folder {folder} can be changed by its group"},
        {"a folder of another user",
         {.FolderOwner = Nobody},
         "the folder {folder} belongs to user 65534, who is neither you nor root"},
        {"your folder in a folder every user may write to",
         {.ParentMode = fs::perms::all, .FolderOwner = You},
         "the folder {parent} can be changed by every user"},
        {"your folder in a folder of another user",
         {.ParentOwner = Nobody, .FolderOwner = You},
         "the folder {parent} belongs to user 65534, who is neither you nor root"},
        {"a program its group may change",
         {.FileMode = fs::perms::owner_all | fs::perms::group_write},
         "the file itself can be changed by its group"},
        {"a program of another user",
         {.FileOwner = Nobody},
         "the file itself belongs to user 65534, who is neither you nor root"},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const fs::path parent = root_.Path() / ("case" + std::to_string(++number));
        const fs::path folder = parent / "bin";
        fs::create_directories(folder);
        std::ofstream(folder / "wrenhold") << "#!/bin/sh\n";
        ASSERT_EQ(::chown((folder / "wrenhold").c_str(), c.Made.FileOwner, 0), 0);
        ASSERT_EQ(::chown(folder.c_str(), c.Made.FolderOwner, 0), 0);
        ASSERT_EQ(::chown(parent.c_str(), c.Made.ParentOwner, 0), 0);
        fs::permissions(folder / "wrenhold", c.Made.FileMode);
        fs::permissions(folder, c.Made.FolderMode);
        fs::permissions(parent, c.Made.ParentMode);

        const ToolSearch search = ToolLookup::FindOnPath("wrenhold", folder.string(), You);
        if (c.Why.empty()) {
            EXPECT_EQ(search, (ToolSearch{(folder / "wrenhold").string(), {}}));
            continue;
        }
        std::string why = c.Why;
        for (const auto& [name, path] : {std::pair{"{parent}", parent}, std::pair{"{folder}", folder}}) {
            if (const std::size_t at = why.find(name); at != std::string::npos) {
                why.replace(at, std::string(name).size(), path.string());
            }
        }
        EXPECT_EQ(search,
                  (ToolSearch{std::nullopt, {"Passed over " + (folder / "wrenhold").string() + ", as " + why + "."}}));
    }
}

TEST_F(ToolLookupTest, ALinkIsFollowedAndItsFileIsWhatRunsAndWhatIsChecked) {
    const fs::path real = Folder("real");
    const fs::path open = Folder("open", {});
    fs::create_symlink(real / "wrenhold", open / "wrenhold");
    // A link in a good folder to a program in a folder others can change is passed over...
    fs::permissions(real, Shared | fs::perms::group_write);
    const fs::path links = Folder("links", {});
    fs::create_symlink(real / "wrenhold", links / "wrenhold");
    EXPECT_EQ(ToolLookup::FindOnPath("wrenhold", links.string(), You),
              (ToolSearch{std::nullopt,
                          {"Passed over " + (links / "wrenhold").string() + ", as the folder " + real.string() +
                           " can be changed by its group."}}));
    // ...and a link to a good program runs that program by its own path, whichever folder the link is in.
    fs::permissions(real, Shared);
    fs::permissions(open, fs::perms::all);
    EXPECT_EQ(ToolLookup::FindOnPath("wrenhold", open.string(), You), (ToolSearch{(real / "wrenhold").string(), {}}));
}

TEST_F(ToolLookupTest, TheToolBesideTheProgramIsCheckedToo) {
    const fs::path program = Folder("app");
    fs::permissions(program, Shared | fs::perms::group_write);
    const fs::path path = Folder("path");
    const ToolSearch search = ToolLookup::FindWrenhold(program, path.string(), You);
    EXPECT_EQ(search.Path, (path / "wrenhold").string());
    EXPECT_EQ(ToolLookup::FindWrenhold(program, "", You),
              (ToolSearch{std::nullopt,
                          {"Passed over " + (program / "wrenhold").string() + ", as the folder " + program.string() +
                           " can be changed by its group."}}));
}

}  // namespace
}  // namespace wrenhold::desktop
