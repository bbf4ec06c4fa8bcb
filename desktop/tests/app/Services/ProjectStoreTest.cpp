#include "app/Services/ProjectStore.h"

#include "common/Settings/StoreFileTesting.h"
#include "core/io/FileIo.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace wrenhold::desktop {
namespace {

namespace fs = std::filesystem;
using testing::Entries;
using Paths = std::vector<std::string>;

class ProjectStoreTest : public ::testing::Test {
protected:
    [[nodiscard]] fs::path File() const { return folder_.Path() / "ondrel-desktop.json"; }
    [[nodiscard]] std::string In(const char* name) const { return (folder_.Path() / name).string(); }

    [[nodiscard]] Paths LoadFrom(const std::string& text) const {
        core::ReplaceFile(File(), text);
        return ProjectStore(File()).Projects();
    }

    wrenhold::testing::TempFolder folder_;
};

TEST_F(ProjectStoreTest, WithoutAFileTheListIsEmptyAndNothingIsWritten) {
    const ProjectStore store(File());
    EXPECT_TRUE(store.Projects().empty());
    EXPECT_TRUE(Entries(folder_.Path()).empty());
}

struct ReadCase {
    const char* Name;
    const char* Text;
    Paths Expected;
};

// Test names show the case's name.
void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.Name; }

class ProjectStoreReadTest : public ProjectStoreTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ProjectStoreReadTest, ReadsTheListStrictlyAndSetsNothingAside) {
    EXPECT_EQ(LoadFrom(GetParam().Text), GetParam().Expected);
    EXPECT_EQ(Entries(folder_.Path()), Paths{"ondrel-desktop.json"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProjectStoreReadTest,
    ::testing::Values(
        ReadCase{"NullLiteral", "null", {}},
        ReadCase{"NullArray", R"({"projects": null})", {}},
        ReadCase{"MissingKey", "{}", {}},
        ReadCase{"PascalCaseKeyIsUnknown", R"({"Projects": ["/srv/shop.ondrel.json"]})", {}},
        ReadCase{"InOrder", R"({"projects": ["/srv/shop.ondrel.json", "/srv/api.ondrel.json"]})",
                 {"/srv/shop.ondrel.json", "/srv/api.ondrel.json"}},
        ReadCase{"BlankAndNullEntriesDroppedOthersTrimmed",
                 R"({"projects": [null, "", "   ", "  /srv/shop.ondrel.json\t", "relative/api.ondrel.json"]})",
                 {"/srv/shop.ondrel.json", "relative/api.ondrel.json"}},
        ReadCase{"TheSameFileTwiceKeepsTheFirst",
                 R"({"projects": ["/srv/a/../shop.ondrel.json", "/srv/shop.ondrel.json", "/srv//shop.ondrel.json"]})",
                 {"/srv/a/../shop.ondrel.json"}},
        ReadCase{"EscapesRead", R"({"projects": ["/srv/caf\u00E9 \u0026 co.ondrel.json"]})",
                 {"/srv/caf\xc3\xa9 & co.ondrel.json"}},
        ReadCase{"ByteOrderMark", "\xef\xbb\xbf{\"projects\": [\"/srv/shop.ondrel.json\"]}",
                 {"/srv/shop.ondrel.json"}}),
    [](const auto& param) { return std::string(param.param.Name); });

class ProjectStoreDamagedTest : public ProjectStoreTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ProjectStoreDamagedTest, SetsTheFileAsideWithItsBytesAndGivesAnEmptyList) {
    const std::string text = GetParam();
    EXPECT_TRUE(LoadFrom(text).empty());
    EXPECT_EQ(core::ReadFileBytes(folder_.Path() / "ondrel-desktop.json.damaged"), text);
    EXPECT_EQ(core::ReadFileBytes(File()), text);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProjectStoreDamagedTest,
                         ::testing::Values("", "not json", "[]", R"({"projects": ["/a",]})",
                                           "{ /* list */ \"projects\": []}", R"({"projects": "/a"})",
                                           R"({"projects": [1]})", R"({"projects": [["/a"]]})",
                                           R"({"projects": {"a": "/a"}})"));

TEST_F(ProjectStoreTest, WritesTheListByteForByte) {
    ProjectStore store(File());
    store.Write({});
    EXPECT_EQ(core::ReadFileBytes(File()), "{\r\n  \"projects\": []\r\n}");

    store.Write({"/srv/shop.ondrel.json", "C:\\Projects\\Caf\xc3\xa9 <&> 'one'+`two`.ondrel.json"});
    EXPECT_EQ(core::ReadFileBytes(File()),
              "{\r\n"
              "  \"projects\": [\r\n"
              "    \"/srv/shop.ondrel.json\",\r\n"
              "    \"C:\\\\Projects\\\\Caf\\u00E9 \\u003C\\u0026\\u003E \\u0027one\\u0027\\u002B\\u0060two\\u0060"
              ".ondrel.json\"\r\n"
              "  ]\r\n"
              "}");
    EXPECT_EQ(store.Load(), store.Projects());
    EXPECT_EQ(Entries(folder_.Path()), Paths{"ondrel-desktop.json"});
}

TEST_F(ProjectStoreTest, AWriteAfterAPascalCaseKeyWritesTheCamelCaseKey) {
    ProjectStore store(File());
    core::ReplaceFile(File(), R"({"Projects": ["/srv/shop.ondrel.json"]})");
    EXPECT_TRUE(store.Load().empty());
    store.Add("/srv/api.ondrel.json");
    EXPECT_EQ(core::ReadFileBytes(File()), "{\r\n  \"projects\": [\r\n    \"/srv/api.ondrel.json\"\r\n  ]\r\n}");
}

TEST_F(ProjectStoreTest, AddKeepsTheFullPathOnceAndRemoveTakesItOff) {
    ProjectStore store(File());
    const fs::path current = fs::current_path();
    fs::current_path(folder_.Path());
    store.Add("sub/../shop.ondrel.json");
    fs::current_path(current);
    EXPECT_EQ(store.Projects(), Paths{In("shop.ondrel.json")});

    store.Add(In("api.ondrel.json"));
    const std::string written = core::ReadFileBytes(File());
    fs::remove(File());
    store.Add(In("./api.ondrel.json"));  // listed already: nothing is written
    EXPECT_FALSE(fs::exists(File()));
    core::ReplaceFile(File(), written);

    store.Remove(In("shop.ondrel.json"));
    EXPECT_EQ(store.Projects(), Paths{In("api.ondrel.json")});
    EXPECT_EQ(store.Load(), store.Projects());
}

TEST_F(ProjectStoreTest, RemovingAPathNotListedWritesTheSameList) {
    ProjectStore store(File());
    store.Write({"/srv/shop.ondrel.json"});
    fs::remove(File());
    store.Remove("/srv/other.ondrel.json");
    EXPECT_EQ(store.Projects(), Paths{"/srv/shop.ondrel.json"});
    EXPECT_EQ(store.Load(), Paths{"/srv/shop.ondrel.json"});
}

TEST_F(ProjectStoreTest, AFailedWriteKeepsTheListAndTheOldFile) {
    ProjectStore store(File());
    store.Write({"/srv/a.ondrel.json"});
    const std::string old = core::ReadFileBytes(File());
    {
        const testing::FileSizeLimit full;
        EXPECT_THROW(store.Add("/srv/b.ondrel.json"), fs::filesystem_error);
    }
    EXPECT_EQ(store.Projects(), Paths{"/srv/a.ondrel.json"});
    EXPECT_EQ(core::ReadFileBytes(File()), old);
    EXPECT_EQ(Entries(folder_.Path()), Paths{"ondrel-desktop.json"});
}

struct SameCase {
    const char* Name;
    const char* A;
    const char* B;
    bool Same;
};

// Test names show the case's name.
void PrintTo(const SameCase& c, std::ostream* out) { *out << c.Name; }

class ProjectStoreSameTest : public ::testing::TestWithParam<SameCase> {};

TEST_P(ProjectStoreSameTest, ComparesTheFullPaths) {
    EXPECT_EQ(ProjectStore::Same(GetParam().A, GetParam().B), GetParam().Same);
    EXPECT_EQ(ProjectStore::Same(GetParam().B, GetParam().A), GetParam().Same);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProjectStoreSameTest,
                         ::testing::Values(SameCase{"Equal", "/srv/shop.json", "/srv/shop.json", true},
                                           SameCase{"DotSegments", "/srv/x/../shop.json", "/srv/./shop.json", true},
                                           SameCase{"DoubleSlash", "/srv//shop.json", "/srv/shop.json", true},
                                           SameCase{"OtherName", "/srv/shop.json", "/srv/api.json", false},
                                           // Linux file names tell case apart: two files
                                           SameCase{"OtherCase", "/srv/Shop.json", "/srv/shop.json", false}),
                         [](const auto& param) { return std::string(param.param.Name); });

TEST_F(ProjectStoreTest, ALinkAndItsFileAreTheSameFile) {
    core::ReplaceFile(In("shop.ondrel.json"), "{}");
    fs::create_symlink(In("shop.ondrel.json"), In("link.ondrel.json"));
    EXPECT_TRUE(ProjectStore::Same(In("link.ondrel.json"), In("shop.ondrel.json")));
    EXPECT_EQ(LoadFrom(R"({"projects": [")" + In("shop.ondrel.json") + R"(", ")" + In("link.ondrel.json") + R"("]})"),
              Paths{In("shop.ondrel.json")});
}

TEST_F(ProjectStoreTest, NewProjectsGoToTheProjectsFolderBesideTheList) {
    const ProjectStore store(File());
    EXPECT_EQ(store.PathFor("shop.ondrel.json"), folder_.Path() / "projects" / "shop.ondrel.json");
    EXPECT_FALSE(fs::exists(folder_.Path() / "projects"));
}

TEST_F(ProjectStoreTest, AListPathWithoutAFolderPutsNewProjectsInTheDataFolder) {
    const char* old = std::getenv("XDG_DATA_HOME");
    const std::string saved = old == nullptr ? "" : old;
    ::setenv("XDG_DATA_HOME", folder_.Path().c_str(), 1);
    const fs::path current = fs::current_path();
    fs::current_path(folder_.Path());
    const ProjectStore store("ondrel-desktop.json");
    fs::current_path(current);
    const fs::path path = store.PathFor("shop.ondrel.json");
    if (old == nullptr) ::unsetenv("XDG_DATA_HOME");
    else ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    EXPECT_EQ(path, folder_.Path() / "Wrenhold" / "projects" / "shop.ondrel.json");
}

}  // namespace
}  // namespace wrenhold::desktop
