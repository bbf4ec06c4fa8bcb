#include "engine/status/OndrelIncident.h"

#include "engine/project/OndrelException.h"
#include "engine/project/OndrelProject.h"

#include <gtest/gtest.h>

namespace wrenhold::ondrel {
namespace {

using Names = std::vector<std::string>;

const OndrelProject Project = OndrelProject::Parse(R"({"monitors": [
    {"name": "Api", "kind": "ping", "host": "a", "group": "Web"},
    {"name": "Shop", "kind": "ping", "host": "b", "group": "web"},
    {"name": "Db", "kind": "ping", "host": "c"}]})",
                                                   "/srv/projects/shop.ondrel.json");

std::string Message(auto call) {
    try {
        (void)call();
    } catch (const OndrelException& error) {
        return error.what();
    }
    return "(no failure)";
}

const std::string NoteMessage = "An incident's note says what is happening, in 1 to 4,000 characters.";
const std::string TitleMessage = "An incident needs a title of 1 to 200 characters, such as Checkout is slow.";

TEST(OndrelIncidentTest, WordsOfEveryStateAndOfNumbersOutsideThem) {
    EXPECT_EQ(OndrelIncident::Words(IncidentState::Investigating), "Investigating");
    EXPECT_EQ(OndrelIncident::Words(IncidentState::Identified), "Identified");
    EXPECT_EQ(OndrelIncident::Words(IncidentState::Monitoring), "Monitoring");
    EXPECT_EQ(OndrelIncident::Words(IncidentState::Resolved), "Resolved");
    EXPECT_EQ(OndrelIncident::Words(static_cast<IncidentState>(4)), "Investigating");
    EXPECT_EQ(OndrelIncident::Words(static_cast<IncidentState>(-1)), "Investigating");
}

std::string Repeat(std::string_view piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

const std::string Astral = "\xF0\x9F\x98\x80";  // U+1F600: four bytes, two UTF-16 units

TEST(OndrelIncidentTest, NotesAreTrimmedAndHoldOneToFourThousandUtf16Units) {
    const struct {
        const char* name;
        std::optional<std::string> note;
        std::optional<std::string> result;  // none: refused
    } cases[] = {
        {"absent", std::nullopt, std::nullopt},
        {"empty", "", std::nullopt},
        {"white space only", "   \t\n", std::nullopt},
        {"trimmed", "  Payments fail.\n", "Payments fail."},
        {"4000 after trimming", "  " + Repeat("x", 4000) + "  ", Repeat("x", 4000)},
        {"4001", Repeat("x", 4001), std::nullopt},
        {"2000 astral characters are 4000 units", Repeat(Astral, 2000), Repeat(Astral, 2000)},
        {"an astral character as unit 4001", Repeat("x", 3999) + Astral, std::nullopt},
        {"4000 two-byte characters are 4000 units", Repeat("\xC3\xA9", 4000), Repeat("\xC3\xA9", 4000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.result) {
            EXPECT_EQ(OndrelIncident::CheckedNote(c.note), *c.result);
        } else {
            EXPECT_EQ(Message([&] { return OndrelIncident::CheckedNote(c.note); }), NoteMessage);
        }
    }
}

OndrelIncident::Subject Check(const std::optional<std::string>& title, const Names& monitors, const Names& groups) {
    return OndrelIncident::Checked(Project, title, monitors, groups);
}

TEST(OndrelIncidentTest, CheckedTrimsTheTitleAndSpellsNamesAsTheProjectDoes) {
    const auto subject = Check("  Checkout is slow ", {"API", " api ", "", "db"}, {" web", "WEB", "  "});
    EXPECT_EQ(subject.Title, "Checkout is slow");
    EXPECT_EQ(subject.Monitors, (Names{"Api", "Db"}));
    EXPECT_EQ(subject.Groups, (Names{"web"}));

    EXPECT_EQ(Check(Repeat("t", 200), {}, {}).Title, Repeat("t", 200));
    EXPECT_EQ(Check(Repeat(Astral, 100), {}, {}).Title, Repeat(Astral, 100));
}

TEST(OndrelIncidentTest, CheckedRefusesWithTheFirstProblemInTheOrderOfTheChecks) {
    const struct {
        const char* name;
        std::optional<std::string> title;
        Names monitors;
        Names groups;
        std::string message;
    } cases[] = {
        {"absent title before a bad monitor", std::nullopt, {"Cache"}, {}, TitleMessage},
        {"blank title", " \t ", {}, {}, TitleMessage},
        {"201 characters", Repeat("t", 201), {}, {}, TitleMessage},
        {"201 units through an astral character", Repeat("t", 199) + Astral, {}, {}, TitleMessage},
        {"unknown monitor before a group without monitors", "Slow", {"Api", "Cache"}, {"Mail"},
         "shop.ondrel.json has no monitor named Cache. Its monitors are Api, Shop, Db."},
        {"group without monitors", "Slow", {"Api"}, {"web", "Mail"},
         "No monitor in shop.ondrel.json is in the group Mail."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Message([&] { return Check(c.title, c.monitors, c.groups); }), c.message);
    }
}

OndrelMonitor Monitor(std::string name, std::optional<std::string> group) {
    return OndrelMonitor{.Name = std::move(name), .Group = std::move(group)};
}

TEST(OndrelIncidentTest, CoversItsMonitorsAndTheMonitorsOfItsGroups) {
    const OndrelIncident everything{};
    const OndrelIncident some{.Monitors = Names{"api"}, .Groups = Names{"WEB"}};
    const OndrelIncident onlyGroups{.Groups = Names{"Web"}};
    const struct {
        const char* name;
        const OndrelIncident& incident;
        OndrelMonitor monitor;
        bool covers;
    } cases[] = {
        {"no names cover a monitor without group", everything, Monitor("Db", std::nullopt), true},
        {"named, any case", some, Monitor("Api", std::nullopt), true},
        {"in a named group, any case", some, Monitor("Shop", "web"), true},
        {"in another group", some, Monitor("Mail", "Back"), false},
        {"without group", onlyGroups, Monitor("Db", std::nullopt), false},
        {"group of the same name as a monitor", onlyGroups, Monitor("Web", std::nullopt), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.incident.Covers(c.monitor), c.covers);
    }
}

TEST(OndrelIncidentTest, CoveringNamesMonitorsThenGroups) {
    const struct {
        Names monitors;
        Names groups;
        std::string words;
    } cases[] = {
        {{}, {}, "everything"},
        {{}, {"Web"}, "the Web group"},
        {{"A", "B"}, {}, "A and B"},
        {{"API", "Shop"}, {"Web"}, "API, Shop and the Web group"},
        {{"API"}, {"Web", "Back"}, "API, the Web group and the Back group"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ((OndrelIncident{.Monitors = c.monitors, .Groups = c.groups}.Covering()), c.words);
    }
}

TEST(OndrelIncidentTest, LatestIsTheFirstNoteAndOpenFollowsTheState) {
    const OndrelIncident none{};
    EXPECT_EQ(none.Latest(), nullptr);

    const OndrelIncident two{.Updates = std::vector<IncidentUpdate>{{.Id = 9, .Note = "newer"}, {.Id = 4, .Note = "older"}}};
    EXPECT_EQ(two.Latest(), &two.Updates[0]);

    EXPECT_TRUE(OndrelIncident{.State = IncidentState::Monitoring}.Open());
    EXPECT_TRUE(OndrelIncident{.State = IncidentState::Investigating}.Open());
    EXPECT_FALSE(OndrelIncident{.State = IncidentState::Resolved}.Open());
}

TEST(OndrelIncidentTest, RecordsCompareMemberByMemberAndListsByIdentity) {
    const OndrelIncident a{.Id = 1, .Title = "Slow", .Monitors = Names{"Api"}};
    const OndrelIncident copy = a;
    EXPECT_EQ(a, copy);
    OndrelIncident sameNamesReadAgain = a;
    sameNamesReadAgain.Monitors = Names{"Api"};
    EXPECT_NE(a, sameNamesReadAgain);
    OndrelIncident resolved = a;
    resolved.ResolvedUtc = std::chrono::system_clock::time_point{};
    EXPECT_NE(a, resolved);

    const IncidentUpdate note{.Id = 1, .Note = "x", .By = "ana"};
    IncidentUpdate other = note;
    EXPECT_EQ(note, other);
    other.By.reset();
    EXPECT_NE(note, other);
}

}  // namespace
}  // namespace wrenhold::ondrel
