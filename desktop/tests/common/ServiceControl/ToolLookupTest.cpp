#include "common/ServiceControl/ToolLookup.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace wrenhold::desktop {
namespace {

namespace fs = std::filesystem;

class ToolLookupTest : public ::testing::Test {
protected:
    // A folder that only its owner may write to, holding the programs named.
    fs::path Folder(const std::string& name, std::initializer_list<const char*> programs = {"wrenhold"}) {
        const fs::path folder = root_.Path() / name;
        fs::create_directories(folder);
        fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
        for (const char* program : programs) {
            std::ofstream(folder / program) << "#!/bin/sh\n";
            fs::permissions(folder / program, fs::perms::owner_all);
        }
        return folder;
    }

    wrenhold::testing::TempFolder root_;
};

TEST_F(ToolLookupTest, TakesTheToolBesideTheProgramInTheOrderGiven) {
    const fs::path program = Folder("app/bin", {});
    const std::string path = Folder("path").string();
    EXPECT_EQ(ToolLookup::FindWrenhold(program, path), (root_.Path() / "path/wrenhold").string());
    Folder("app/bin", {"wrenhold"});
    EXPECT_EQ(ToolLookup::FindWrenhold(program, path), (program / "wrenhold").string());
    Folder("app/bin/cli");
    EXPECT_EQ(ToolLookup::FindWrenhold(program, path), (program / "cli/wrenhold").string());
    Folder("app/cli");
    EXPECT_EQ(ToolLookup::FindWrenhold(program, path), (root_.Path() / "app/cli/wrenhold").string());
}

TEST_F(ToolLookupTest, SkipsBlankRelativeAndWorldWritablePathFolders) {
    const fs::path program = Folder("app", {});
    const fs::path open = Folder("open");
    fs::permissions(open, fs::perms::all);
    const fs::path trusted = Folder("trusted");
    const std::string path = " : ::relative:" + open.string() + ": " + trusted.string() + " ";
    EXPECT_EQ(ToolLookup::FindWrenhold(program, path), (trusted / "wrenhold").string());
    EXPECT_EQ(ToolLookup::FindWrenhold(program, open.string()), std::nullopt);
    EXPECT_EQ(ToolLookup::FindWrenhold(program, ""), std::nullopt);
}

TEST_F(ToolLookupTest, TakesOnlyAProgramThatMayRun) {
    const fs::path program = Folder("app", {});
    const fs::path plain = Folder("plain", {});
    std::ofstream(plain / "wrenhold") << "text";
    fs::create_directories(Folder("folder", {}) / "wrenhold");
    EXPECT_EQ(ToolLookup::FindWrenhold(program, plain.string() + ":" + (root_.Path() / "folder").string()),
              std::nullopt);
    EXPECT_EQ(ToolLookup::FindOnPath("pkexec", Folder("tools", {"pkexec"}).string()),
              (root_.Path() / "tools/pkexec").string());
}

}  // namespace
}  // namespace wrenhold::desktop
