#include "engine/store/OndrelStore.h"

#include "core/runtime/Runtime.h"
#include "engine/store/StatusRowsTesting.h"
#include "support/LiveSqlFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// The maintenance and incident rows written to a real SQL Server, named by an ODBC connection string
// in WRENHOLD_TEST_SQLSERVER, and read back. Each test works in a database of its own, which it drops
// at the end.
namespace wrenhold::ondrel::testing {
namespace {

using namespace std::chrono_literals;

class OndrelStoreStatusRowsLiveTest : public monitor::testing::LiveSqlFixture {
protected:
    void SetUp() override {
        LiveSqlFixture::SetUp();
        if (IsSkipped()) return;
        store_.emplace(*sql_, target_);
        static_cast<void>(runtime_.RunSync(store_->EnsureAsync({})));
    }

    template <typename T>
    T Run(boost::asio::awaitable<T> call) {
        return runtime_.RunSync(std::move(call));
    }

    MaintenanceWindow Window(std::string name, UtcTime from, UtcTime to) {
        MaintenanceWindow window;
        window.Name = std::move(name);
        window.Monitors = {"Shop"};
        window.FromUtc = from;
        window.ToUtc = to;
        window.By = "ana";
        return window;
    }

    OndrelIncident Open(const std::string& title, IncidentState state, UtcTime now,
                        const std::string& project = "Shop") {
        return Run(store_->OpenIncidentAsync(project, title, state, {}, {}, "Looking into it.", std::nullopt, now, {}));
    }

    std::optional<OndrelIncident> Update(std::int64_t id, IncidentState state, UtcTime now,
                                         const std::string& project = "Shop") {
        return Run(store_->UpdateIncidentAsync(project, id, state, "Changed.", "ana", now, {}));
    }

    std::optional<OndrelStore> store_;
};

TEST_F(OndrelStoreStatusRowsLiveTest, WindowsAreKeptReadWhileTheyLastAndEndedEarly) {
    const std::string longProject(300, 'p');
    const MaintenanceWindow running =
        Run(store_->StartMaintenanceAsync(longProject, Window("Running", At(10, 0), At(11, 0)), At(10, 0), {}));
    const MaintenanceWindow future =
        Run(store_->StartMaintenanceAsync(longProject, Window("Future", At(12, 0), At(13, 0)), At(10, 0), {}));
    MaintenanceWindow grouped = Window("Grouped", At(9, 0), At(10, 30));
    grouped.Monitors = {};
    grouped.Groups = {"Web"};
    grouped.By = std::nullopt;
    static_cast<void>(Run(store_->StartMaintenanceAsync(longProject, grouped, At(9, 0), {})));
    const MaintenanceWindow otherProject =
        Run(store_->StartMaintenanceAsync("Other", Window("Theirs", At(10, 0), At(11, 0)), At(10, 0), {}));

    // The 300-character name finds the rows stored under its first 256 characters.
    std::vector<MaintenanceWindow> windows = Run(store_->MaintenanceAsync(longProject, At(10, 15), {}));
    ASSERT_EQ(windows.size(), 3U);
    EXPECT_EQ(windows[0].Name, "Grouped");  // by start
    EXPECT_TRUE(windows[0].Monitors.empty());
    EXPECT_EQ(*windows[0].Groups, std::vector<std::string>{"Web"});
    EXPECT_EQ(windows[0].By, std::nullopt);
    EXPECT_EQ(windows[1].Id, running.Id);
    EXPECT_EQ(*windows[1].Monitors, std::vector<std::string>{"Shop"});
    EXPECT_EQ(windows[1].FromUtc, At(10, 0));
    EXPECT_EQ(windows[1].ToUtc, At(11, 0));
    EXPECT_EQ(windows[1].By, "ana");
    EXPECT_EQ(windows[2].Id, future.Id);
    // A window that ended exactly at the time asked for is left out.
    EXPECT_EQ(Run(store_->MaintenanceAsync(longProject, At(10, 30), {})).size(), 2U);

    EXPECT_FALSE(Run(store_->EndMaintenanceAsync(longProject, *otherProject.Id, At(10, 20), {})));
    EXPECT_TRUE(Run(store_->EndMaintenanceAsync(longProject, *future.Id, At(10, 20), {})));   // deleted
    EXPECT_TRUE(Run(store_->EndMaintenanceAsync(longProject, *running.Id, At(10, 20), {})));  // ends now
    EXPECT_FALSE(Run(store_->EndMaintenanceAsync(longProject, *running.Id, At(10, 20), {})));

    windows = Run(store_->MaintenanceAsync(longProject, At(10, 15), {}));
    ASSERT_EQ(windows.size(), 2U);
    EXPECT_EQ(windows[1].Id, running.Id);
    EXPECT_EQ(windows[1].ToUtc, At(10, 20));
    EXPECT_EQ(Run(store_->MaintenanceAsync("Other", At(10, 15), {})).size(), 1U);  // untouched
}

TEST_F(OndrelStoreStatusRowsLiveTest, IncidentsKeepTheirStateChangesAndNotes) {
    const OndrelIncident resolved = Open("Resolved at once", IncidentState::Resolved, At(8, 0, 0));
    EXPECT_EQ(resolved.ResolvedUtc, resolved.StartedUtc);
    EXPECT_EQ(resolved.StartedUtc, At(8, 0));

    const OndrelIncident incident = Open(std::string(200, 't'), IncidentState::Investigating, At(9, 0));
    EXPECT_EQ(incident.Title, std::string(200, 't'));
    EXPECT_TRUE(incident.Monitors.empty());
    EXPECT_TRUE(incident.Groups.empty());
    ASSERT_EQ(incident.Updates.size(), 1U);
    EXPECT_EQ(incident.Updates[0].Note, "Looking into it.");

    std::optional<OndrelIncident> changed = Update(incident.Id, IncidentState::Resolved, At(9, 30));
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->ResolvedUtc, At(9, 30));
    changed = Update(incident.Id, IncidentState::Resolved, At(9, 40));
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->ResolvedUtc, At(9, 30));  // the first resolution stays
    changed = Update(incident.Id, IncidentState::Monitoring, At(9, 50));
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->State, IncidentState::Monitoring);
    EXPECT_EQ(changed->ResolvedUtc, std::nullopt);
    changed = Update(incident.Id, IncidentState::Resolved, At(10, 0));
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->ResolvedUtc, At(10, 0));
    const std::optional<OndrelIncident> sameTime = Update(incident.Id, IncidentState::Resolved, At(10, 0));
    ASSERT_TRUE(sameTime);
    ASSERT_EQ(sameTime->Updates.size(), 6U);
    // Newest first; notes of the same time by descending id.
    EXPECT_EQ(sameTime->Updates[0].AtUtc, At(10, 0));
    EXPECT_GT(sameTime->Updates[0].Id, sameTime->Updates[1].Id);
    EXPECT_EQ(sameTime->Updates[1].AtUtc, At(10, 0));
    EXPECT_EQ(sameTime->Updates[5].AtUtc, At(9, 0));

    const OndrelIncident theirs = Open("Theirs", IncidentState::Investigating, At(9, 0), "Other");
    EXPECT_FALSE(Update(theirs.Id, IncidentState::Resolved, At(9, 30)));
    EXPECT_EQ(Run(store_->IncidentsAsync("Other", At(0, 0), {})).at(0).Updates.size(), 1U);  // no note written
}

TEST_F(OndrelStoreStatusRowsLiveTest, IncidentsAreReadOpenOrResolvedSinceATime) {
    const OndrelIncident old = Open("Old but open", IncidentState::Identified, At(1, 0));
    static_cast<void>(Open("Resolved before", IncidentState::Resolved, At(5, 59, 59)));
    const OndrelIncident at = Open("Resolved at", IncidentState::Resolved, At(6, 0));
    const OndrelIncident sameStart = Open("Same start", IncidentState::Investigating, At(6, 0));

    const std::vector<OndrelIncident> incidents = Run(store_->IncidentsAsync("Shop", At(6, 0), {}));

    std::vector<std::int64_t> ids;
    for (const OndrelIncident& incident : incidents) ids.push_back(incident.Id);
    // Newest first, equal starts by descending id; the one resolved just before the time is left out.
    EXPECT_EQ(ids, (std::vector<std::int64_t>{sameStart.Id, at.Id, old.Id}));
}

}  // namespace
}  // namespace wrenhold::ondrel::testing
