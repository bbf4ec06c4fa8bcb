// The desktop program end to end: started offscreen over a data folder that lists a project of
// loopback monitors, "Check all" clicked in its window, and the rows and the status bar read back
// from the window.
#include "app/ViewModels/MainViewModel.h"
#include "core/http/TestHttpServer.h"
#include "engine/probes/TcpTestServer.h"
#include "engine/project/OndrelMonitor.h"
#include "program/ProgramEnvironment.h"
#include "program/RunningProgram.h"

#include <QQuickItem>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace wrenhold::testing {
namespace {

using core::http::testing::Answering;
using core::http::testing::TestHttpServer;

// What one row of the window's monitor list shows.
struct ShownRow {
    std::string State;
    std::string Line;
};

std::string Text(const QQuickItem& item) { return item.property("text").toString().toStdString(); }

// The one item of that name in the row.
QQuickItem& Part(QQuickItem& row, const char* objectName) {
    const QList<QQuickItem*> found = RunningProgram::Items(row, objectName);
    if (found.size() != 1) throw std::runtime_error(std::string("A monitor row has no one ") + objectName + ".");
    return *found.front();
}

// The rows of the window's monitor list by monitor name: each row is the smallest item around a
// "Name" that also holds the state tag.
std::map<std::string, ShownRow> ShownRows(const RunningProgram& program) {
    std::map<std::string, ShownRow> rows;
    for (QQuickItem* name : RunningProgram::Items(program.Item("MonitorList"), "Name")) {
        QQuickItem* row = name->parentItem();
        while (row != nullptr && RunningProgram::Items(*row, "Tag").isEmpty()) row = row->parentItem();
        if (row == nullptr) throw std::runtime_error("A monitor's name shows outside a row with a state tag.");
        rows[Text(*name)] = {Text(Part(Part(*row, "Tag"), "TagText")), Text(Part(*row, "Line"))};
    }
    return rows;
}

class CheckAllEndToEndTest : public ::testing::Test {
protected:
    ProgramEnvironment environment_;
    TestHttpServer answering_{Answering(200, "OK", "Hello from the loopback.")};
    TestHttpServer failing_{Answering(500, "Internal Server Error", "Hello from the loopback.")};
    RunningProgram program_;
};

TEST_F(CheckAllEndToEndTest, CheckAllInTheWindowShowsEachMonitorsStateOnItsRowAndSumsThemUp) {
    const std::uint16_t closedPort = ondrel::testing::ClosedPort();
    // Never slow: on a busy machine a loopback answer may take seconds.
    const std::vector<ondrel::OndrelMonitor> monitors{
        {.Name = "Shop", .Kind = ondrel::OndrelKind::Url, .Address = answering_.Url("/"), .SlowMs = 0},
        {.Name = "Orders", .Kind = ondrel::OndrelKind::Url, .Address = failing_.Url("/orders"), .SlowMs = 0},
        {.Name = "Database", .Kind = ondrel::OndrelKind::Port, .Address = "127.0.0.1", .SlowMs = 0, .Port = closedPort},
    };
    environment_.ListProject("shop.ondrel.json", "Shop", monitors, 8);

    program_.Start();
    desktop::MainViewModel& model = program_.Model();
    RunningProgram::WaitFor([&] { return model.HasProject() && ShownRows(program_).size() == 3; },
                            "the project's three rows");
    for (const auto& [name, row] : ShownRows(program_)) {
        EXPECT_EQ(row.Line, "Not checked yet") << name;
    }

    QQuickItem& checkAll = program_.Item("CheckAllButton");
    ASSERT_TRUE(checkAll.isVisible());
    RunningProgram::WaitFor([&] { return checkAll.isEnabled(); }, "Check all to be enabled");
    program_.Click(checkAll);
    ASSERT_TRUE(model.IsBusy()) << "the click did not start Check all";
    RunningProgram::WaitFor([&] { return !model.Message().isNull(); }, "the summary of Check all");

    EXPECT_TRUE(model.Error().isNull()) << model.Error().toStdString();
    EXPECT_EQ(model.Message().toStdString(), "Checked 3 monitors in Shop: 2 down, 1 fine.");
    EXPECT_EQ(Text(program_.Item("MessageText")), model.Message().toStdString());

    // Each monitor's state tag and result line; response times vary, so they match any number, in
    // thousands too.
    const struct {
        std::string Name;
        std::string State;
        std::string Line;
    } expected[] = {
        {"Shop", "fine", R"(Answered 200 in [\d,]+ ms\.)"},
        {"Orders", "down", R"(Answered 500 in [\d,]+ ms, not 2xx\.)"},
        {"Database", "down", "Could not connect to port " + std::to_string(closedPort) + R"(\. Connection refused\.)"},
    };
    const std::map<std::string, ShownRow> rows = ShownRows(program_);
    ASSERT_EQ(rows.size(), std::size(expected));
    for (const auto& monitor : expected) {
        ASSERT_TRUE(rows.contains(monitor.Name)) << monitor.Name;
        const ShownRow& row = rows.at(monitor.Name);
        EXPECT_EQ(row.State, monitor.State) << monitor.Name;
        const QRegularExpression line(QRegularExpression::anchoredPattern(QString::fromStdString(monitor.Line)));
        EXPECT_TRUE(line.match(QString::fromStdString(row.Line)).hasMatch()) << monitor.Name << ": " << row.Line;
    }
}

}  // namespace
}  // namespace wrenhold::testing
