#include "core/secrets/SecretBindingFile.h"

#include "core/io/FileIo.h"
#include "core/secrets/SecretBindingException.h"
#include "core/secrets/SecretScope.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>

namespace wrenhold::core {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using wrenhold::testing::TempFolder;

const SecretUse Shop{.Project = "/home/ana/shop.ondrel.json", .Destination = "files.example.test:21"};
const SecretUse OtherProject{.Project = "/tmp/shop.ondrel.json", .Destination = "files.example.test:21"};
const SecretUse OtherServer{.Project = "/home/ana/shop.ondrel.json", .Destination = "files.example.test:2121"};
constexpr std::string_view Name = "ondrel-password:files";

class SecretBindingFileTest : public ::testing::Test {
protected:
    [[nodiscard]] fs::path Path() const { return folder_.Path() / "data" / SecretBindingFile::FileName; }
    [[nodiscard]] std::string Bytes() const { return ReadFileBytes(Path()); }

    TempFolder folder_;
    SecretBindingFile record_{Path()};
};

TEST_F(SecretBindingFileTest, ASecretWithoutARecordBelongsToItsFirstUseFromThenOn) {
    ASSERT_FALSE(fs::exists(Path()));
    EXPECT_TRUE(record_.Allows(Name, Shop, {}));
    EXPECT_TRUE(record_.Allows(Name, Shop, {}));
    EXPECT_FALSE(record_.Allows(Name, OtherProject, {}));
    EXPECT_FALSE(record_.Allows(Name, OtherServer, {}));
    // Another name is a record of its own.
    EXPECT_TRUE(record_.Allows("monitor-alert:ops", OtherProject, {}));

    // A new record over the same file, as the next run of the program reads it.
    SecretBindingFile again(Path());
    EXPECT_TRUE(again.Allows(Name, Shop, {}));
    EXPECT_FALSE(again.Allows(Name, OtherProject, {}));
}

TEST_F(SecretBindingFileTest, TheFileHoldsNamesProjectsAndServersOnlyAndOnlyItsOwnerReadsIt) {
    static_cast<void>(record_.Allows(Name, Shop, {}));
    EXPECT_EQ(Bytes(), "{\n"
                       "  \"ondrel-password:files\": {\n"
                       "    \"project\": \"/home/ana/shop.ondrel.json\",\n"
                       "    \"destination\": \"files.example.test:21\"\n"
                       "  }\n"
                       "}\n");
    struct stat entry {};
    ASSERT_EQ(::stat(Path().c_str(), &entry), 0);
    EXPECT_EQ(entry.st_mode & 0777, 0600U);
}

TEST_F(SecretBindingFileTest, ReplacingMovesASecretToItsNewUseAndGivesWhatItReplaced) {
    static_cast<void>(record_.Allows(Name, Shop, {}));
    const SecretUses earlier = record_.Replace({{std::string(Name), OtherProject}, {"monitor-alert:ops", Shop}}, {});
    EXPECT_EQ(earlier, (SecretUses{{std::string(Name), Shop}, {"monitor-alert:ops", std::nullopt}}));
    EXPECT_TRUE(record_.Allows(Name, OtherProject, {}));
    EXPECT_FALSE(record_.Allows(Name, Shop, {}));

    // Putting back what it gave restores the records, and drops the one that had none.
    static_cast<void>(record_.Replace(earlier, {}));
    EXPECT_TRUE(record_.Allows(Name, Shop, {}));
    EXPECT_FALSE(record_.Allows(Name, OtherProject, {}));
    EXPECT_THAT(Bytes(), ::testing::Not(HasSubstr("monitor-alert:ops")));
}

struct UnreadableCase {
    const char* Name;
    std::function<void(const fs::path&)> Make;
    const char* Reason;
};

void PrintTo(const UnreadableCase& c, std::ostream* out) { *out << c.Name; }

void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class UnreadableRecordTest : public SecretBindingFileTest, public ::testing::WithParamInterface<UnreadableCase> {};

// No secret is used, and none is recorded, while the record cannot be read: a record taken for
// empty would hand every secret to the first project that asks.
TEST_P(UnreadableRecordTest, RefusesEveryUseAndEverySaveAndLeavesTheFileAsItIs) {
    GetParam().Make(Path());
    const bool folder = fs::is_directory(Path());
    const std::string before = folder ? std::string() : Bytes();

    for (const std::function<void()>& call : std::vector<std::function<void()>>{
             [&] { static_cast<void>(record_.Allows(Name, Shop, {})); },
             [&] { static_cast<void>(record_.Allows("monitor-alert:new", Shop, {})); },
             [&] { static_cast<void>(record_.Replace({{std::string(Name), Shop}}, {})); }}) {
        try {
            call();
            ADD_FAILURE() << "The record was used.";
        } catch (const SecretBindingException& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Wrenhold cannot read " + Path().string() +
                          ", its note of which project and server each saved password and secret is for (" +
                          GetParam().Reason +
                          "), so it uses none of them. Move that file away, then save each password and secret "
                          "again for its project.");
        }
    }
    EXPECT_EQ(fs::is_directory(Path()), folder);
    if (!folder) {
        EXPECT_EQ(Bytes(), before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Records, UnreadableRecordTest,
    ::testing::Values(
        UnreadableCase{"AFolder", [](const fs::path& path) { fs::create_directories(path); },
                       "it is not a regular file of at most 1 MB"},
        UnreadableCase{"TooLarge",
                       [](const fs::path& path) { Write(path, std::string(SecretBindingFile::MaxBytes + 1, ' ')); },
                       "it is not a regular file of at most 1 MB"},
        UnreadableCase{"NotJson", [](const fs::path& path) { Write(path, "{\"ondrel-password:files\": "); },
                       "it is not the JSON Wrenhold writes there"},
        UnreadableCase{"AList", [](const fs::path& path) { Write(path, "[]"); },
                       "it is not the JSON Wrenhold writes there"},
        UnreadableCase{"AnEntryWithoutItsServer",
                       [](const fs::path& path) {
                           Write(path, R"({"ondrel-password:files": {"project": "/home/ana/shop.ondrel.json"}})");
                       },
                       "the entry ondrel-password:files is damaged"}),
    [](const auto& param) { return std::string(param.param.Name); });

TEST_F(SecretBindingFileTest, AFirstUseThatCannotBeRecordedIsRefused) {
    // A name that reads as no file yet, but whose temporary file beside it is too long a name.
    SecretBindingFile blocked(folder_.Path() / std::string(240, 'r'));
    try {
        static_cast<void>(blocked.Allows(Name, Shop, {}));
        ADD_FAILURE() << "An unrecorded use was allowed.";
    } catch (const SecretBindingException& e) {
        EXPECT_THAT(e.what(), HasSubstr("Wrenhold cannot write "));
        EXPECT_THAT(e.what(), HasSubstr("Make sure that folder can be written to, then try again."));
    }
}

TEST_F(SecretBindingFileTest, AScopeRecordsASaveFirstAndPutsTheEarlierRecordBackWhenTheSaveFails) {
    static_cast<void>(record_.Allows(Name, Shop, {}));
    const SecretScope other{.Bindings = &record_, .Project = OtherProject.Project};

    bool recordedBeforeTheSave = false;
    EXPECT_THROW(other.Save({std::string(Name)}, OtherProject.Destination,
                            [&] {
                                recordedBeforeTheSave = record_.Allows(Name, OtherProject, {});
                                throw std::runtime_error("The keyring is locked.");
                            }),
                 std::runtime_error);
    EXPECT_TRUE(recordedBeforeTheSave);
    EXPECT_TRUE(record_.Allows(Name, Shop, {}));
    EXPECT_FALSE(other.Allows(Name, OtherProject.Destination));

    other.Save({std::string(Name)}, OtherProject.Destination, [] {});
    EXPECT_TRUE(other.Allows(Name, OtherProject.Destination));
    EXPECT_FALSE(record_.Allows(Name, Shop, {}));
}

TEST(SecretScopeTest, AScopeWithoutARecordAllowsEveryUse) {
    const SecretScope none{};
    EXPECT_TRUE(none.Allows(Name, "anything:1"));
    bool saved = false;
    none.Save({std::string(Name)}, "anything:1", [&] { saved = true; });
    EXPECT_TRUE(saved);
}

TEST(SecretScopeTest, AServerIsItsHostInLowerCaseAndItsPort) {
    EXPECT_EQ(SecretScope::Destination(" Files.Example.TEST ", 21), "files.example.test:21");
    EXPECT_EQ(SecretScope::Destination("::1", 2222), "[::1]:2222");
    EXPECT_EQ(SecretScope::Destination("[::1]", 2222), "[::1]:2222");
}

}  // namespace
}  // namespace wrenhold::core
