#include "common/Views/AssistantDockWidth.h"

#include "core/io/FileIo.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

namespace wrenhold::desktop {
namespace {

namespace fs = std::filesystem;

class AssistantDockWidthTest : public ::testing::Test {
protected:
    [[nodiscard]] fs::path File() const { return folder_.Path() / "assistant-dock.txt"; }

    wrenhold::testing::TempFolder folder_;
};

struct StoredCase {
    const char* Name;
    std::optional<std::string> Content;  // none: no file
    double Width;
};

void PrintTo(const StoredCase& stored, std::ostream* out) { *out << stored.Name; }

class AssistantDockStoredWidthTest : public AssistantDockWidthTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(AssistantDockStoredWidthTest, ReadsTheWidthOrFallsBackTo400) {
    if (GetParam().Content) core::ReplaceFile(File(), *GetParam().Content);
    EXPECT_DOUBLE_EQ(AssistantDockWidth::LoadWidth(File()), GetParam().Width);
}

INSTANTIATE_TEST_SUITE_P(
    Contents, AssistantDockStoredWidthTest,
    ::testing::Values(StoredCase{"NoFile", std::nullopt, 400}, StoredCase{"TooNarrow", "250", 400},
                      StoredCase{"SpacesAround", " 612.7 ", 612.7}, StoredCase{"Exponent", "1e3", 1000},
                      StoredCase{"ThousandsSeparator", "1,000", 400}, StoredCase{"Empty", "", 400},
                      StoredCase{"LineBreaks", "\r\n500\r\n", 500}, StoredCase{"ExactlyTheNarrowest", "300", 300},
                      StoredCase{"JustBelowTheNarrowest", "299.99", 400}, StoredCase{"PlusSign", "+450", 450},
                      StoredCase{"Negative", "-450", 400}, StoredCase{"TwoSigns", "+-450", 400},
                      StoredCase{"SignedExponent", "4.5E+2", 450}, StoredCase{"LeadingPoint", ".5e3", 500},
                      StoredCase{"Infinity", "inf", 400}, StoredCase{"NotANumber", "nan", 400},
                      StoredCase{"Overflow", "1e999", 400}, StoredCase{"Hexadecimal", "0x200", 400},
                      StoredCase{"Currency", "$500", 400}, StoredCase{"Parentheses", "(500)", 400},
                      StoredCase{"Words", "wide", 400}, StoredCase{"TwoNumbers", "500 600", 400},
                      StoredCase{"ByteOrderMark", "\xEF\xBB\xBF" "520", 520},
                      StoredCase{"Oversized", std::string(4096, ' ') + "500", 400}),
    [](const ::testing::TestParamInfo<StoredCase>& stored) { return std::string(stored.param.Name); });

TEST_F(AssistantDockWidthTest, AFolderInPlaceOfTheFileReadsAs400) {
    fs::create_directory(File());
    EXPECT_DOUBLE_EQ(AssistantDockWidth::LoadWidth(File()), 400);
}

struct SavedCase {
    double Width;
    const char* Text;
};

void PrintTo(const SavedCase& saved, std::ostream* out) { *out << saved.Width; }

class AssistantDockSavedWidthTest : public AssistantDockWidthTest, public ::testing::WithParamInterface<SavedCase> {};

TEST_P(AssistantDockSavedWidthTest, WritesAWholeNumberRoundingHalvesToEven) {
    AssistantDockWidth::SaveWidth(File(), GetParam().Width);
    EXPECT_EQ(core::ReadFileBytes(File()), GetParam().Text);
}

INSTANTIATE_TEST_SUITE_P(Widths, AssistantDockSavedWidthTest,
                         ::testing::Values(SavedCase{436.5, "436"}, SavedCase{437.5, "438"}, SavedCase{500, "500"},
                                           SavedCase{612.7, "613"}, SavedCase{612.49, "612"},
                                           SavedCase{1000.5, "1000"}, SavedCase{1001.5, "1002"}));

TEST_F(AssistantDockWidthTest, ASavedWidthIsReadBack) {
    AssistantDockWidth::SaveWidth(File(), 512.25);
    EXPECT_DOUBLE_EQ(AssistantDockWidth::LoadWidth(File()), 512);
}

TEST_F(AssistantDockWidthTest, SavingMakesTheMissingFolder) {
    const fs::path file = folder_.Path() / "Wrenhold" / "assistant-dock.txt";
    AssistantDockWidth::SaveWidth(file, 480);
    EXPECT_EQ(core::ReadFileBytes(file), "480");
}

TEST_F(AssistantDockWidthTest, AFailedSaveIsIgnored) {
    core::ReplaceFile(folder_.Path() / "taken", "a file where the folder should be");
    EXPECT_NO_THROW(AssistantDockWidth::SaveWidth(folder_.Path() / "taken" / "assistant-dock.txt", 480));
    EXPECT_EQ(core::ReadFileBytes(folder_.Path() / "taken"), "a file where the folder should be");
}

struct ClampCase {
    double Width;
    double WindowWidth;
    double Clamped;
};

void PrintTo(const ClampCase& clamp, std::ostream* out) { *out << clamp.Width << " in " << clamp.WindowWidth; }

class AssistantDockClampTest : public ::testing::TestWithParam<ClampCase> {};

TEST_P(AssistantDockClampTest, KeepsTheWidthBetween300AndTheWindowLess360) {
    EXPECT_DOUBLE_EQ(AssistantDockWidth::Clamp(GetParam().Width, GetParam().WindowWidth), GetParam().Clamped);
}

INSTANTIATE_TEST_SUITE_P(Bounds, AssistantDockClampTest,
                         ::testing::Values(ClampCase{900, 1000, 640}, ClampCase{640, 1000, 640},
                                           ClampCase{500, 1000, 500}, ClampCase{900, 600, 300},
                                           ClampCase{400, 600, 300}, ClampCase{250, 1000, 300},
                                           ClampCase{250, 0, 300}, ClampCase{2000, 0, 2000},
                                           ClampCase{500, 860, 500}, ClampCase{501, 860, 500}));

}  // namespace
}  // namespace wrenhold::desktop
