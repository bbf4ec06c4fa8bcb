#include "common/Settings/SettingsStore.h"

#include "common/Settings/StoreFileTesting.h"
#include "core/io/FileIo.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace wrenhold::desktop {
namespace {

namespace fs = std::filesystem;
using testing::Entries;

constexpr const char* DefaultsText =
    "{\r\n"
    "  \"tenantId\": null,\r\n"
    "  \"rulesFile\": null,\r\n"
    "  \"useAzureCli\": false,\r\n"
    "  \"theme\": \"System\",\r\n"
    "  \"diagnostics\": false\r\n"
    "}";

class SettingsStoreTest : public ::testing::Test {
protected:
    [[nodiscard]] fs::path File() const { return folder_.Path() / "desktop.json"; }

    // A store over a desktop.json that holds the text.
    [[nodiscard]] DesktopSettings LoadFrom(const std::string& text) const {
        core::ReplaceFile(File(), text);
        return SettingsStore(File()).Current();
    }

    wrenhold::testing::TempFolder folder_;
};

TEST_F(SettingsStoreTest, WithoutAFileTheDefaultsHoldAndNothingIsWritten) {
    const SettingsStore store(File());
    EXPECT_EQ(store.Current(), DesktopSettings{});
    EXPECT_EQ(store.Current().TenantId, std::nullopt);
    EXPECT_EQ(store.Current().Theme, ThemeChoice::System);
    EXPECT_FALSE(store.Current().UseAzureCli);
    EXPECT_FALSE(store.Current().Diagnostics);
    EXPECT_TRUE(Entries(folder_.Path()).empty());
}

struct ReadCase {
    const char* Name;
    const char* Text;
    DesktopSettings Expected;
};

// Test names show the case's name.
void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.Name; }

class SettingsStoreReadTest : public SettingsStoreTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(SettingsStoreReadTest, ReadsTheFileStrictlyAndSetsNothingAside) {
    EXPECT_EQ(LoadFrom(GetParam().Text), GetParam().Expected);
    EXPECT_EQ(Entries(folder_.Path()), std::vector<std::string>{"desktop.json"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsStoreReadTest,
    ::testing::Values(
        ReadCase{"NullLiteral", "null", {}},
        ReadCase{"EmptyObject", "{}", {}},
        ReadCase{"AllFive",
                 R"({"tenantId": "contoso.example", "rulesFile": "/home/ann/wrenhold.json", "useAzureCli": true,
                     "theme": "Light", "diagnostics": true})",
                 {"contoso.example", "/home/ann/wrenhold.json", true, ThemeChoice::Light, true}},
        ReadCase{"ThemeNameInAnyCase", R"({"theme": "dark"})", {.Theme = ThemeChoice::Dark}},
        ReadCase{"ThemeAsNumber", R"({"theme": 2})", {.Theme = ThemeChoice::Dark}},
        ReadCase{"ThemeNumberOutOfRangeKept", R"({"theme": 7})", {.Theme = static_cast<ThemeChoice>(7)}},
        ReadCase{"PascalCaseKeyIsUnknown", R"({"TenantId": "contoso.example"})", {}},
        ReadCase{"UnknownKeysSkipped", R"({"zoom": [1, {"a": null}], "diagnostics": true})", {.Diagnostics = true}},
        ReadCase{"NullTexts", R"({"tenantId": null, "rulesFile": null})", {}},
        ReadCase{"ByteOrderMark", "\xef\xbb\xbf{\"useAzureCli\": true}", {.UseAzureCli = true}}),
    [](const auto& param) { return std::string(param.param.Name); });

class SettingsStoreDamagedTest : public SettingsStoreTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SettingsStoreDamagedTest, SetsTheFileAsideWithItsBytesAndUsesTheDefaults) {
    const std::string text = GetParam();
    EXPECT_EQ(LoadFrom(text), DesktopSettings{});
    EXPECT_EQ(core::ReadFileBytes(folder_.Path() / "desktop.json.damaged"), text);
    EXPECT_EQ(core::ReadFileBytes(File()), text);
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsStoreDamagedTest,
                         ::testing::Values("", "// settings\n{}", R"({"theme": "Dark",})", "not json", "[]", "\"Dark\"",
                                           R"({"useAzureCli": null})", R"({"diagnostics": "true"})",
                                           R"({"theme": null})", R"({"theme": "Purple"})", R"({"theme": 1.5})",
                                           R"({"tenantId": 5})", R"({"rulesFile": ["a"]})", "{} {}"));

TEST_F(SettingsStoreTest, ADamagedCopyThatCannotBeWrittenStillGivesTheDefaults) {
    fs::create_directories(folder_.Path() / "desktop.json.damaged" / "in the way");
    EXPECT_EQ(LoadFrom("{,}"), DesktopSettings{});
}

TEST_F(SettingsStoreTest, AnythingButAFileReadsAsNoSettingsYet) {
    fs::create_directory(File());
    fs::create_symlink(folder_.Path() / "loop2", folder_.Path() / "loop");
    fs::create_symlink(folder_.Path() / "loop", folder_.Path() / "loop2");
    EXPECT_EQ(SettingsStore(File()).Current(), DesktopSettings{});
    EXPECT_EQ(SettingsStore(folder_.Path() / "loop").Current(), DesktopSettings{});
    EXPECT_EQ(Entries(folder_.Path()), (std::vector<std::string>{"desktop.json", "loop", "loop2"}));
}

TEST_F(SettingsStoreTest, AFileThatCannotBeReadReachesTheCaller) {
    // Reading a process's own memory file from its start fails with an input/output error.
    fs::create_symlink("/proc/self/mem", File());
    EXPECT_THROW(SettingsStore{File()}, fs::filesystem_error);
    EXPECT_FALSE(fs::exists(folder_.Path() / "desktop.json.damaged"));
}

TEST_F(SettingsStoreTest, SavesByteForByteAndTellsTheFollowersAfterwards) {
    SettingsStore store(folder_.Path() / "new" / "desktop.json");
    int told = 0;
    DesktopSettings currentWhenTold;
    QObject::connect(&store, &SettingsStore::Changed, [&] {
        ++told;
        currentWhenTold = store.Current();
    });

    store.Save({});
    EXPECT_EQ(core::ReadFileBytes(store.Path()), DefaultsText);
    EXPECT_EQ(told, 1);

    const DesktopSettings chosen{"t\xc3\xa9nant \"1\"", "C:\\rules\\wrenhold.json", true, ThemeChoice::Dark, true};
    store.Save(chosen);
    EXPECT_EQ(core::ReadFileBytes(store.Path()),
              "{\r\n"
              "  \"tenantId\": \"t\\u00E9nant \\u00221\\u0022\",\r\n"
              "  \"rulesFile\": \"C:\\\\rules\\\\wrenhold.json\",\r\n"
              "  \"useAzureCli\": true,\r\n"
              "  \"theme\": \"Dark\",\r\n"
              "  \"diagnostics\": true\r\n"
              "}");
    EXPECT_EQ(told, 2);
    EXPECT_EQ(currentWhenTold, chosen);
    EXPECT_EQ(store.Load(), chosen);
    EXPECT_EQ(Entries(store.Path().parent_path()), std::vector<std::string>{"desktop.json"});
}

TEST_F(SettingsStoreTest, ASaveAfterPascalCaseKeysWritesTheFiveCamelCaseKeys) {
    core::ReplaceFile(File(), R"({"TenantId": "contoso.example", "Zoom": 2})");
    SettingsStore store(File());
    store.Save(store.Current());
    EXPECT_EQ(core::ReadFileBytes(File()), DefaultsText);
}

TEST_F(SettingsStoreTest, AThemeWithoutANameIsSavedAsItsNumberAndReadsBack) {
    SettingsStore store(File());
    store.Save({.Theme = static_cast<ThemeChoice>(7)});
    EXPECT_NE(core::ReadFileBytes(File()).find("\"theme\": 7,\r\n"), std::string::npos);
    EXPECT_EQ(store.Load().Theme, static_cast<ThemeChoice>(7));
}

TEST_F(SettingsStoreTest, AFailedSaveKeepsTheOldFileAndSettingsAndTellsNoOne) {
    const DesktopSettings old{.TenantId = "contoso.example"};
    SettingsStore store(File());
    store.Save(old);
    const std::string oldText = core::ReadFileBytes(File());
    int told = 0;
    QObject::connect(&store, &SettingsStore::Changed, [&] { ++told; });
    {
        const testing::FileSizeLimit full;
        EXPECT_THROW(store.Save({.Diagnostics = true}), fs::filesystem_error);
    }
    EXPECT_EQ(core::ReadFileBytes(File()), oldText);
    EXPECT_EQ(store.Current(), old);
    EXPECT_EQ(told, 0);
    EXPECT_EQ(Entries(folder_.Path()), std::vector<std::string>{"desktop.json"});
}

TEST_F(SettingsStoreTest, LoadReadsTheFileAgainWithoutChangingCurrent) {
    SettingsStore store(File());
    core::ReplaceFile(File(), R"({"theme": "Light"})");
    EXPECT_EQ(store.Load().Theme, ThemeChoice::Light);
    EXPECT_EQ(store.Current(), DesktopSettings{});
}

}  // namespace
}  // namespace wrenhold::desktop
