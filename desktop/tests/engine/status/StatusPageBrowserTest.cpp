// Draws the status page in headless Chromium and looks at the picture: the style sheet is applied
// under the page's content security policy, the day bars have their colours, and a narrow screen
// shows only the last 30 days. Chromium runs with every way out to the network closed: host names
// resolve to nothing, any request would go to a proxy on a closed loopback port, and its background
// services are off.
#include "engine/status/StatusPage.h"

#include "core/io/FileIo.h"
#include "core/process/ProcessRunner.h"
#include "engine/status/PngImage.h"
#include "engine/status/StatusPageSample.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace wrenhold::ondrel {
namespace {

namespace fs = std::filesystem;
using sample::PngImage;
using Rgb = PngImage::Rgb;

// The light palette's colours of the bars and the page.
constexpr Rgb Background{0xf3, 0xf3, 0xf3};
constexpr Rgb Card{0xff, 0xff, 0xff};
constexpr Rgb Working{0x16, 0xa3, 0x4a};
constexpr Rgb Degraded{0xd9, 0x77, 0x06};
constexpr Rgb Down{0xdc, 0x26, 0x26};
constexpr Rgb NoChecks{0xd4, 0xd4, 0xd4};

class StatusPageBrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        page_ = folder_.Path() / "status.html";
        core::ReplaceFile(page_, StatusPage::Render(sample::SamplePage()));
    }

    // The page drawn in a window of that size, or the reason Chromium could not draw it.
    std::optional<PngImage> Screenshot(int width, int height, std::string& problem) const {
        const fs::path picture = folder_.Path() / ("page-" + std::to_string(width) + ".png");
        const std::vector<std::string> arguments{
            "--headless",
            "--no-sandbox",  // the test may run as root or where user namespaces are not allowed
            "--disable-gpu",
            "--hide-scrollbars",
            "--no-first-run",
            "--no-default-browser-check",
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-sync",
            "--disable-extensions",
            "--disable-default-apps",
            "--disable-breakpad",
            "--disable-domain-reliability",
            "--no-pings",
            "--host-resolver-rules=MAP * ~NOTFOUND",
            "--proxy-server=127.0.0.1:9",
            "--user-data-dir=" + (folder_.Path() / "profile").string(),
            "--window-size=" + std::to_string(width) + "," + std::to_string(height),
            "--screenshot=" + picture.string(),
            "file://" + page_.string(),
        };
        const auto result = core::process::ProcessRunner(std::chrono::seconds(90)).Run("chromium", arguments);
        if (result.ExitCode != 0 || !fs::exists(picture)) {
            problem = "Chromium could not draw the page (exit code " + std::to_string(result.ExitCode) +
                      "): " + result.Error.substr(0, 400);
            return std::nullopt;
        }
        return PngImage::Decode(core::ReadFileBytes(picture));
    }

    testing::TempFolder folder_;
    fs::path page_;
};

TEST_F(StatusPageBrowserTest, DrawsTheStyledPageWithAllNinetyDaysOnAWideScreen) {
    std::string problem;
    const auto image = Screenshot(1000, 1600, problem);
    if (!image) GTEST_SKIP() << "skipped: " << problem;
    ASSERT_EQ(image->Width, 1000U);
    ASSERT_EQ(image->Height, 1600U);

    // The page background and the cards come from the inline style sheet.
    EXPECT_GT(image->Count(Background), image->Pixels.size() / 10);
    EXPECT_GT(image->Count(Card), image->Pixels.size() / 10);
    // Two monitors' bars without checks, and the older days of Api too.
    EXPECT_GT(image->Count(NoChecks), 10'000U);
    EXPECT_GT(image->Count(Down), 100U);
    // Shop's 60 older days are degraded: on a wide screen there are nearly as many degraded
    // pixels as working ones.
    const double degradedPerWorking =
        static_cast<double>(image->Count(Degraded)) / static_cast<double>(image->Count(Working));
    EXPECT_GT(degradedPerWorking, 0.4);
}

TEST_F(StatusPageBrowserTest, ANarrowScreenShowsOnlyTheLastThirtyDays) {
    std::string problem;
    const auto image = Screenshot(480, 1600, problem);
    if (!image) GTEST_SKIP() << "skipped: " << problem;
    ASSERT_EQ(image->Width, 480U);

    // Of Shop's degraded days none is among the last 30, and Api has two there; most bars left
    // are working ones.
    const double degradedPerWorking =
        static_cast<double>(image->Count(Degraded)) / static_cast<double>(image->Count(Working));
    EXPECT_LT(degradedPerWorking, 0.15);
    EXPECT_GT(image->Count(Down), 20U);  // Api's one down day among the last 30
}

}  // namespace
}  // namespace wrenhold::ondrel
