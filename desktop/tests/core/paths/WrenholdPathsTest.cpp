#include "core/paths/WrenholdPaths.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

namespace wrenhold::core {
namespace {

namespace fs = std::filesystem;

// Sets or clears an environment variable for one test and puts the old value back afterwards.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value == nullptr) {
            ::unsetenv(name);
        } else {
            ::setenv(name, value, 1);
        }
    }
    ~ScopedVariable() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

std::string UserDatabaseHome() {
    const passwd* entry = ::getpwuid(::getuid());
    return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "";
}

struct FolderCase {
    const char* Name;
    const char* XdgDataHome;  // null: unset
    const char* Home;         // null: unset
    std::string Expected;     // empty: the user database's home with .local/share/Wrenhold
};

// Test names show the case's name.
void PrintTo(const FolderCase& c, std::ostream* out) { *out << c.Name; }

class AppDataFolderTest : public ::testing::TestWithParam<FolderCase> {};

TEST_P(AppDataFolderTest, FollowsTheXdgRules) {
    const FolderCase& c = GetParam();
    const ScopedVariable xdg("XDG_DATA_HOME", c.XdgDataHome);
    const ScopedVariable home("HOME", c.Home);
    const fs::path expected =
        c.Expected.empty() ? fs::path(UserDatabaseHome()) / ".local/share/Wrenhold" : fs::path(c.Expected);
    EXPECT_EQ(WrenholdPaths::AppDataFolder(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AppDataFolderTest,
    ::testing::Values(FolderCase{"XdgDataHomeWins", "/data/ann", "/home/ann", "/data/ann/Wrenhold"},
                      FolderCase{"RelativeXdgDataHomeIsIgnored", "data/ann", "/home/ann", "/home/ann/.local/share/Wrenhold"},
                      FolderCase{"EmptyXdgDataHomeIsIgnored", "", "/home/ann", "/home/ann/.local/share/Wrenhold"},
                      FolderCase{"UnsetXdgDataHomeUsesHome", nullptr, "/home/ann", "/home/ann/.local/share/Wrenhold"},
                      FolderCase{"WithoutHomeTheUserDatabaseAnswers", nullptr, nullptr, ""},
                      FolderCase{"RelativeHomeIsIgnored", nullptr, "ann", ""}),
    [](const auto& p) { return std::string(p.param.Name); });

TEST(WrenholdPathsTest, GivesTheSamePathEveryTimeAndCreatesNothing) {
    const testing::TempFolder temp;
    const fs::path data = temp.Path() / "not-yet";
    const ScopedVariable xdg("XDG_DATA_HOME", data.c_str());

    const fs::path first = WrenholdPaths::AppDataFolder();
    EXPECT_EQ(WrenholdPaths::AppDataFolder(), first);
    EXPECT_EQ(first, data / "Wrenhold");
    EXPECT_FALSE(fs::exists(data));
}

}  // namespace
}  // namespace wrenhold::core
