#include "engine/store/OndrelStore.h"

#include "core/runtime/OperationCanceledException.h"
#include "engine/store/OndrelStoreTesting.h"
#include "engine/store/StatusRowsTesting.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wrenhold::ondrel::testing {
namespace {

using namespace std::chrono_literals;
using Cell = sql::SqlReader::Cell;
using Kind = SqlCall::Kind;

constexpr const char* InsertIncident = "INSERT INTO wrenhold.OndrelIncident (";
constexpr const char* InsertNote = "INSERT INTO wrenhold.OndrelIncidentUpdate";
constexpr const char* UpdateIncident = "UPDATE wrenhold.OndrelIncident";
constexpr const char* ReadIncidents = "FROM wrenhold.OndrelIncident AS i";
constexpr const char* ReadNotes = "FROM wrenhold.OndrelIncidentUpdate AS u";

Cell Number(std::int64_t value) { return value; }

sql::SqlReader IncidentRows(std::vector<std::vector<Cell>> rows) {
    return Rows({"IncidentId", "Title", "State", "Monitors", "Groups", "StartedUtc", "ResolvedUtc", "By"},
                std::move(rows));
}

sql::SqlReader NoteRows(std::vector<std::vector<Cell>> rows) {
    return Rows({"IncidentId", "UpdateId", "AtUtc", "State", "Note", "By"}, std::move(rows));
}

void ExpectText(const sql::SqlParameter& parameter, const std::optional<std::string>& value, std::size_t length) {
    EXPECT_EQ(parameter.Type(), sql::SqlType::NVarChar);
    EXPECT_EQ(parameter.Length(), length);
    if (value) {
        EXPECT_EQ(std::get<std::string>(parameter.Get()), *value);
    } else {
        EXPECT_TRUE(parameter.IsNull());
    }
}

void ExpectTime(const sql::SqlParameter& parameter, std::optional<UtcTime> value) {
    EXPECT_EQ(parameter.Type(), sql::SqlType::DateTime2);
    if (value) {
        EXPECT_EQ(std::get<sql::SqlDateTime>(parameter.Get()), std::chrono::time_point_cast<sql::SqlTicks>(*value));
    } else {
        EXPECT_TRUE(parameter.IsNull());
    }
}

void ExpectNumber(const sql::SqlParameter& parameter, sql::SqlType type, std::optional<std::int64_t> value) {
    EXPECT_EQ(parameter.Type(), type);
    if (value) {
        EXPECT_EQ(std::get<std::int64_t>(parameter.Get()), *value);
    } else {
        EXPECT_TRUE(parameter.IsNull());
    }
}

// The kinds of the calls, in order, with each statement's text cut to what tells it apart.
std::vector<std::string> Trace(const std::vector<SqlCall>& calls) {
    std::vector<std::string> trace;
    for (const SqlCall& call : calls) {
        switch (call.What) {
            case Kind::Open: trace.emplace_back("open"); break;
            case Kind::Begin: trace.emplace_back("begin"); break;
            case Kind::Commit: trace.emplace_back("commit"); break;
            case Kind::Rollback: trace.emplace_back("rollback"); break;
            case Kind::Close: trace.emplace_back("close"); break;
            case Kind::Statement:
                for (const char* fragment : {InsertIncident, InsertNote, UpdateIncident, ReadIncidents, ReadNotes}) {
                    if (call.Text.find(fragment) != std::string::npos) {
                        trace.emplace_back(std::string(fragment) + (call.InTransaction ? " (in transaction)" : ""));
                    }
                }
                break;
        }
    }
    return trace;
}

class OndrelStoreIncidentsTest : public OndrelStoreFixture {
protected:
    // The store's answers for an incident stored as 41 with its note 77, read back as the server keeps it.
    void AnswerStored() {
        sql_.Answer(InsertIncident, Rows({"IncidentId"}, {{Number(41)}}));
        sql_.Answer(InsertNote, Rows({"UpdateId"}, {{Number(77)}}));
        sql_.Answer(ReadIncidents, IncidentRows({{Number(41), std::string("Checkout is slow"), Number(0),
                                                  std::string(R"(["Shop"])"), Cell{}, Time(At(10, 0)), Cell{},
                                                  std::string("ana")}}));
        sql_.Answer(ReadNotes, NoteRows({{Number(41), Number(77), Time(At(10, 0)), Number(0),
                                          std::string("Looking into it."), std::string("ana")}}));
    }

    OndrelIncident Open(IncidentState state = IncidentState::Investigating) {
        return Run(store_.OpenIncidentAsync("Shop", "Checkout is slow", state, {"Shop"}, {}, "Looking into it.", "ana",
                                            At(10, 0), {}));
    }
};

TEST_F(OndrelStoreIncidentsTest, OpenStoresTheIncidentAndItsNoteTogetherThenReadsItBack) {
    AnswerStored();

    const OndrelIncident incident = Open();

    EXPECT_EQ(incident.Id, 41);
    EXPECT_EQ(incident.Title, "Checkout is slow");
    EXPECT_EQ(*incident.Monitors, std::vector<std::string>{"Shop"});
    EXPECT_EQ(incident.StartedUtc, At(10, 0));
    ASSERT_EQ(incident.Updates.size(), 1U);
    EXPECT_EQ(incident.Updates[0].Id, 77);
    EXPECT_EQ(incident.Updates[0].Note, "Looking into it.");
    EXPECT_EQ(Trace(sql_.Calls()),
              (std::vector<std::string>{"open", "begin", std::string(InsertIncident) + " (in transaction)",
                                        std::string(InsertNote) + " (in transaction)", "commit", ReadIncidents,
                                        ReadNotes, "close"}));

    const std::vector<SqlCall> statements = sql_.Statements();
    const std::vector<sql::SqlParameter>& row = statements[0].Parameters;
    ASSERT_EQ(row.size(), 8U);
    ExpectText(row[0], "Shop", 256);
    ExpectText(row[1], "Checkout is slow", 200);
    ExpectNumber(row[2], sql::SqlType::TinyInt, 0);
    ExpectText(row[3], R"(["Shop"])", 0);
    ExpectText(row[4], std::nullopt, 0);
    ExpectTime(row[5], At(10, 0));
    ExpectTime(row[6], std::nullopt);  // open
    ExpectText(row[7], "ana", 256);
    const std::vector<sql::SqlParameter>& note = statements[1].Parameters;
    ASSERT_EQ(note.size(), 5U);
    ExpectNumber(note[0], sql::SqlType::BigInt, 41);
    ExpectTime(note[1], At(10, 0));
    ExpectNumber(note[2], sql::SqlType::TinyInt, 0);
    ExpectText(note[3], "Looking into it.", 4000);
    ExpectText(note[4], "ana", 256);
    for (const std::size_t read : {2U, 3U}) {
        const std::vector<sql::SqlParameter>& filter = statements[read].Parameters;
        ASSERT_EQ(filter.size(), 3U);
        ExpectText(filter[0], "Shop", 256);
        ExpectNumber(filter[1], sql::SqlType::BigInt, 41);
        ExpectTime(filter[2], std::nullopt);
    }
}

TEST_F(OndrelStoreIncidentsTest, OpeningResolvedStoresTheResolutionAtTheStart) {
    AnswerStored();

    static_cast<void>(Open(IncidentState::Resolved));

    const std::vector<SqlCall> statements = sql_.Statements();
    const std::vector<sql::SqlParameter>& row = statements.at(0).Parameters;
    ExpectNumber(row[2], sql::SqlType::TinyInt, 3);
    ExpectTime(row[6], At(10, 0));
}

// Once committed, the incident is stored: a read-back that fails or finds nothing must not invite
// the user to open it again, so the incident comes back as written.
TEST_F(OndrelStoreIncidentsTest, AnIncidentStoredButNotReadBackIsGivenAsWritten) {
    struct Case {
        const char* Name;
        std::exception_ptr Failure;  // of the read-back; none: it finds no row
    };
    const std::vector<Case> cases{
        {"a lost connection", SqlError(10054, "The connection was reset.")},
        {"a cancellation", std::make_exception_ptr(core::OperationCanceledException())},
        {"no row", nullptr},
    };
    for (const Case& test : cases) {
        ScriptedSqlService sql;
        sql.Answer(InsertIncident, Rows({"IncidentId"}, {{Number(41)}}));
        sql.Answer(InsertNote, Rows({"UpdateId"}, {{Number(77)}}));
        if (test.Failure) {
            sql.Fail(ReadIncidents, test.Failure);
        } else {
            sql.Answer(ReadIncidents, IncidentRows({}));
        }
        const OndrelStore store(sql, ShopTarget);
        const std::string by = std::string(250, 'a') + "\xF0\x9F\x94\xA7\xF0\x9F\x94\xA7\xF0\x9F\x94\xA7" + "b";

        const OndrelIncident incident =
            Run(store.OpenIncidentAsync("Shop", "  Checkout is slow ", IncidentState::Resolved, {"Shop"}, {"Web"},
                                        "Fixed. ", by, At(10, 0), {}));

        EXPECT_EQ(sql.Count(Kind::Commit), 1U) << test.Name;
        EXPECT_EQ(sql.Count(Kind::Rollback), 0U) << test.Name;
        EXPECT_EQ(incident.Id, 41) << test.Name;
        EXPECT_EQ(incident.Title, "Checkout is slow") << test.Name;
        EXPECT_EQ(incident.State, IncidentState::Resolved) << test.Name;
        EXPECT_EQ(*incident.Monitors, std::vector<std::string>{"Shop"}) << test.Name;
        EXPECT_EQ(*incident.Groups, std::vector<std::string>{"Web"}) << test.Name;
        EXPECT_EQ(incident.StartedUtc, At(10, 0)) << test.Name;
        EXPECT_EQ(incident.ResolvedUtc, At(10, 0)) << test.Name;
        const std::string stored = std::string(250, 'a') + "\xF0\x9F\x94\xA7\xF0\x9F\x94\xA7\xF0\x9F\x94\xA7";
        EXPECT_EQ(incident.By, stored) << test.Name;  // cut to 256 units as the column keeps it
        ASSERT_EQ(incident.Updates.size(), 1U) << test.Name;
        EXPECT_EQ(incident.Updates[0],
                  (IncidentUpdate{.Id = 77, .AtUtc = At(10, 0), .State = IncidentState::Resolved, .Note = "Fixed.",
                                  .By = stored}))
            << test.Name;
        EXPECT_EQ(sql.OpenConnections(), 0) << test.Name;
    }
}

TEST_F(OndrelStoreIncidentsTest, AFailureBeforeTheCommitRollsTheIncidentBack) {
    sql_.Answer(InsertIncident, Rows({"IncidentId"}, {{Number(41)}}));
    sql_.Fail(InsertNote, SqlError(8152, "String or binary data would be truncated in column 'Note'."));

    const std::optional<OndrelException> failure = OndrelFailure([&] { static_cast<void>(Open()); });

    ASSERT_TRUE(failure);
    EXPECT_EQ(std::string(failure->what()),
              "Could not open the incident in the history store: String or binary data would be truncated in column "
              "'Note'.");
    EXPECT_EQ(InnerNumber(*failure), 8152);
    EXPECT_EQ(sql_.Count(Kind::Commit), 0U);
    EXPECT_EQ(sql_.Count(Kind::Rollback), 1U);
    EXPECT_EQ(sql_.OpenConnections(), 0);
}

TEST_F(OndrelStoreIncidentsTest, TooLongATitleOrNoteIsRefusedBeforeAnythingIsStored) {
    const std::string wrench = "\xF0\x9F\x94\xA7";  // two UTF-16 units
    std::string hundredWrenches;
    for (int count = 0; count < 100; ++count) hundredWrenches += wrench;
    struct Case {
        std::string Title;
        std::string Note;
        std::optional<std::string> Refusal;
    };
    const std::string titleRefusal = "An incident needs a title of 1 to 200 characters, such as Checkout is slow.";
    const std::string noteRefusal = "An incident's note says what is happening, in 1 to 4,000 characters.";
    const std::vector<Case> cases{
        {std::string(200, 't'), std::string(4000, 'n'), std::nullopt},
        {hundredWrenches, "Looking.", std::nullopt},
        {std::string(201, 't'), "Looking.", titleRefusal},
        {hundredWrenches + "t", "Looking.", titleRefusal},
        {"   ", "Looking.", titleRefusal},
        {"Checkout is slow", std::string(4001, 'n'), noteRefusal},
        {"Checkout is slow", "", noteRefusal},
    };
    for (const Case& test : cases) {
        ScriptedSqlService sql;
        sql.Answer(InsertIncident, Rows({"IncidentId"}, {{Number(41)}}));
        sql.Answer(InsertNote, Rows({"UpdateId"}, {{Number(77)}}));
        const OndrelStore store(sql, ShopTarget);
        const auto open = [&] {
            return Run(store.OpenIncidentAsync("Shop", test.Title, IncidentState::Investigating, {}, {}, test.Note,
                                               std::nullopt, At(10, 0), {}));
        };
        if (test.Refusal) {
            const std::optional<OndrelException> failure = OndrelFailure([&] { static_cast<void>(open()); });
            ASSERT_TRUE(failure);
            EXPECT_EQ(std::string(failure->what()), *test.Refusal);
            EXPECT_EQ(sql.Count(Kind::Open), 0U);
        } else {
            static_cast<void>(open());
            const std::vector<SqlCall> statements = sql.Statements();
            ExpectText(statements.at(0).Parameters.at(1), test.Title, 200);  // whole
            ExpectText(statements.at(1).Parameters.at(3), test.Note, 4000);
        }
    }
}

TEST_F(OndrelStoreIncidentsTest, UpdateSetsTheStateWithItsNoteAndReadsTheIncidentBack) {
    sql_.Answer(UpdateIncident, monitor::testing::IntRows({1}));
    sql_.Answer(InsertNote, Rows({"UpdateId"}, {{Number(78)}}));
    sql_.Answer(ReadIncidents, IncidentRows({{Number(41), std::string("Checkout is slow"), Number(3), Cell{}, Cell{},
                                              Time(At(10, 0)), Time(At(11, 0)), Cell{}}}));
    sql_.Answer(ReadNotes, NoteRows({
                               {Number(41), Number(78), Time(At(11, 0)), Number(3), std::string("Fixed."), Cell{}},
                               {Number(41), Number(77), Time(At(10, 0)), Number(0), std::string("Looking."), Cell{}},
                           }));

    const std::optional<OndrelIncident> incident = Run(
        store_.UpdateIncidentAsync("Shop", 41, IncidentState::Resolved, " Fixed.", std::nullopt, At(11, 0), {}));

    ASSERT_TRUE(incident);
    EXPECT_EQ(incident->State, IncidentState::Resolved);
    EXPECT_EQ(incident->ResolvedUtc, At(11, 0));
    ASSERT_EQ(incident->Updates.size(), 2U);
    EXPECT_EQ(incident->Updates[0].Id, 78);
    EXPECT_EQ(incident->Updates[1].Id, 77);
    EXPECT_EQ(Trace(sql_.Calls()),
              (std::vector<std::string>{"open", "begin", std::string(UpdateIncident) + " (in transaction)",
                                        std::string(InsertNote) + " (in transaction)", "commit", ReadIncidents,
                                        ReadNotes, "close"}));
    const std::vector<SqlCall> statements = sql_.Statements();
    const std::vector<sql::SqlParameter>& update = statements[0].Parameters;
    ASSERT_EQ(update.size(), 5U);
    ExpectNumber(update[0], sql::SqlType::TinyInt, 3);
    ExpectNumber(update[1], sql::SqlType::TinyInt, 3);  // the Resolved state the statement compares with
    ExpectTime(update[2], At(11, 0));
    ExpectNumber(update[3], sql::SqlType::BigInt, 41);
    ExpectText(update[4], "Shop", 256);
    const std::vector<sql::SqlParameter>& note = statements[1].Parameters;
    ExpectNumber(note[0], sql::SqlType::BigInt, 41);
    ExpectText(note[3], "Fixed.", 4000);
    ExpectText(note[4], std::nullopt, 256);
}

TEST_F(OndrelStoreIncidentsTest, UpdatingAnIncidentTheProjectDoesNotHaveWritesNoNote) {
    sql_.Answer(UpdateIncident, monitor::testing::IntRows({0}));

    const std::optional<OndrelIncident> incident = Run(
        store_.UpdateIncidentAsync("Shop", 41, IncidentState::Identified, "Found it.", "ana", At(11, 0), {}));

    EXPECT_FALSE(incident);
    EXPECT_EQ(Trace(sql_.Calls()), (std::vector<std::string>{"open", "begin",
                                                               std::string(UpdateIncident) + " (in transaction)",
                                                               "rollback", "close"}));
}

TEST_F(OndrelStoreIncidentsTest, ANoteStoredButNotReadBackSaysItWasAdded) {
    sql_.Answer(UpdateIncident, monitor::testing::IntRows({1}));
    sql_.Answer(InsertNote, Rows({"UpdateId"}, {{Number(78)}}));
    sql_.Fail(ReadNotes, SqlError(10054, "The connection was reset."));

    const std::optional<OndrelException> failure = OndrelFailure([&] {
        static_cast<void>(
            Run(store_.UpdateIncidentAsync("Shop", 41, IncidentState::Identified, "Found it.", "ana", At(11, 0), {})));
    });

    ASSERT_TRUE(failure);
    EXPECT_EQ(std::string(failure->what()),
              "The note was added, but the incident could not be read back. Refresh to see it.");
    EXPECT_EQ(InnerNumber(*failure), 10054);
    EXPECT_EQ(sql_.Count(Kind::Commit), 1U);
}

TEST_F(OndrelStoreIncidentsTest, IncidentsAreReadWithTheirNotesNewestFirst) {
    sql_.Answer(ReadIncidents,
                IncidentRows({
                    {Number(43), std::string("Mail is late"), Number(1), Cell{}, std::string(R"(["Mail"])"),
                     Time(At(9, 0)), Cell{}, Cell{}},
                    {Number(42), std::string("Old"), Number(9), std::string("null"), Cell{}, Time(At(8, 0)),
                     Time(At(8, 30)), std::string("ana")},
                    {Number(40), std::string("Quiet"), Number(2), Cell{}, Cell{}, Time(At(7, 0)), Cell{}, Cell{}},
                }));
    sql_.Answer(ReadNotes, NoteRows({
                               {Number(43), Number(81), Time(At(9, 30)), Number(1), std::string("Found."), Cell{}},
                               {Number(42), Number(80), Time(At(8, 30)), Number(3), std::string("Done."),
                                std::string("ana")},
                               {Number(43), Number(79), Time(At(9, 0)), Number(0), std::string("Looking."), Cell{}},
                           }));

    const std::vector<OndrelIncident> incidents = Run(store_.IncidentsAsync("Shop", At(3, 0), {}));

    ASSERT_EQ(incidents.size(), 3U);
    EXPECT_EQ(incidents[0].Id, 43);
    EXPECT_EQ(incidents[0].State, IncidentState::Identified);
    EXPECT_TRUE(incidents[0].Monitors.empty());
    EXPECT_EQ(*incidents[0].Groups, std::vector<std::string>{"Mail"});
    EXPECT_EQ(incidents[0].ResolvedUtc, std::nullopt);
    ASSERT_EQ(incidents[0].Updates.size(), 2U);
    EXPECT_EQ(incidents[0].Updates[0].Id, 81);
    EXPECT_EQ(incidents[0].Updates[1].Id, 79);
    EXPECT_EQ(static_cast<int>(incidents[1].State), 9);  // a number outside the states is carried
    EXPECT_TRUE(incidents[1].Monitors.empty());         // the JSON null
    EXPECT_EQ(incidents[1].ResolvedUtc, At(8, 30));
    EXPECT_EQ(incidents[1].By, "ana");
    ASSERT_EQ(incidents[1].Updates.size(), 1U);
    EXPECT_EQ(incidents[1].Updates[0],
              (IncidentUpdate{.Id = 80, .AtUtc = At(8, 30), .State = IncidentState::Resolved, .Note = "Done.",
                              .By = "ana"}));
    EXPECT_TRUE(incidents[2].Updates.empty());

    EXPECT_EQ(Trace(sql_.Calls()), (std::vector<std::string>{"open", ReadIncidents, ReadNotes, "close"}));
    for (const SqlCall& read : sql_.Statements()) {
        ASSERT_EQ(read.Parameters.size(), 3U);
        ExpectText(read.Parameters[0], "Shop", 256);
        ExpectNumber(read.Parameters[1], sql::SqlType::BigInt, std::nullopt);
        ExpectTime(read.Parameters[2], At(3, 0));
        EXPECT_EQ(read.Timeout, 120s);
    }
}

TEST_F(OndrelStoreIncidentsTest, SqlServerFailuresAreWordedWithTheOperationsActivity) {
    sql_.Fail(ReadNotes, SqlError(208, "Invalid object name 'wrenhold.OndrelIncidentUpdate'."));
    const std::optional<OndrelException> missing =
        OndrelFailure([&] { static_cast<void>(Run(store_.IncidentsAsync("Shop", At(3, 0), {}))); });
    ASSERT_TRUE(missing);
    EXPECT_EQ(std::string(missing->what()), "The history store in Shop has not been made yet.");
    EXPECT_EQ(InnerNumber(*missing), 208);

    sql_.Fail(UpdateIncident, SqlError(1205, "Deadlock."));
    const std::optional<OndrelException> deadlock = OndrelFailure([&] {
        static_cast<void>(
            Run(store_.UpdateIncidentAsync("Shop", 41, IncidentState::Identified, "Found it.", "ana", At(11, 0), {})));
    });
    ASSERT_TRUE(deadlock);
    EXPECT_EQ(std::string(deadlock->what()), "Could not add the note in the history store: Deadlock.");
    EXPECT_EQ(sql_.Count(Kind::Rollback), 1U);
    EXPECT_EQ(sql_.OpenConnections(), 0);
}

TEST_F(OndrelStoreIncidentsTest, CancellationBeforeTheCommitPassesUnchangedAndRollsBack) {
    sql_.Answer(InsertIncident, Rows({"IncidentId"}, {{Number(41)}}));
    sql_.Fail(InsertNote, std::make_exception_ptr(core::OperationCanceledException()));

    EXPECT_THROW(static_cast<void>(Open()), core::OperationCanceledException);
    EXPECT_EQ(sql_.Count(Kind::Commit), 0U);
    EXPECT_EQ(sql_.Count(Kind::Rollback), 1U);
    EXPECT_EQ(sql_.OpenConnections(), 0);
}

}  // namespace
}  // namespace wrenhold::ondrel::testing
