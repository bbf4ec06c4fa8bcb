#include "common/ViewModels/ServiceViewModel.h"

#include "common/Commands/AsyncCommand.h"
#include "common/Dialogs/IDialogService.h"
#include "common/ServiceControl/ServiceProcesses.h"
#include "core/io/FileIo.h"
#include "core/process/LiveProcess.h"
#include "core/runtime/Runtime.h"
#include "qtsupport/EventLoop.h"
#include "qtsupport/TaskOutcome.h"
#include "support/ProcessGroups.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace wrenhold::desktop {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class AnsweringDialogs final : public IDialogService {
public:
    explicit AnsweringDialogs(bool yes) : yes_(yes) {}
    QCoro::Task<bool> ConfirmAsync(QString question, QString detail) override {
        Asked.push_back(question + " | " + detail);
        co_return yes_;
    }
    std::vector<QString> Asked;

private:
    bool yes_;
};

// Puts the fakes' folder first on PATH for one test and puts PATH back afterwards.
class PathScope {
public:
    explicit PathScope(const std::string& first) : saved_(std::getenv("PATH") ? std::getenv("PATH") : "") {
        ::setenv("PATH", (first + ":/usr/bin:/bin").c_str(), 1);
    }
    PathScope(const PathScope&) = delete;
    PathScope& operator=(const PathScope&) = delete;
    ~PathScope() { ::setenv("PATH", saved_.c_str(), 1); }

private:
    std::string saved_;
};

// The service window's model over fake tools of the test's own, first on PATH: a pkexec that records
// its arguments (NUL-separated) and answers with the code it is given, and a wrenhold that prints
// its arguments, or, asked to collect, streams 10,000 lines and never ends.
class ServiceViewModelTest : public ::testing::Test {
protected:
    ServiceViewModelTest() {
        fs::create_directories(Bin());
        fs::permissions(Bin(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
        fs::create_directories(folder_.Path() / "app");
        SetPkexec();
        Script("wrenhold",
               "if [ \"$2\" = collect ]; then\n"
               "  i=1; while [ $i -le 10000 ]; do echo \"line $i\"; i=$((i+1)); done\n"
               "  sleep 300 &\n"
               "  while :; do sleep 1; done\n"
               "fi\n"
               "echo \"  did $*  \"\n"
               "exit $(cat " + (folder_.Path() / "tool-code").string() + " 2>/dev/null || echo 0)\n");
        project_ = (folder_.Path() / "shop.ondrel.json").string();
        std::ofstream(*project_) << "{}";
    }

    fs::path Bin() const { return folder_.Path() / "bin"; }

    void Script(const std::string& name, const std::string& body) {
        std::ofstream(Bin() / name) << "#!/bin/sh\n" << body;
        fs::permissions(Bin() / name, fs::perms::owner_all);
    }

    // A pkexec that records its arguments and then does what `answer` (shell) says; by default it
    // runs the program as it was asked to.
    void SetPkexec(const std::string& answer = "exec \"$@\"\n") {
        const std::string record = (folder_.Path() / "pkexec-args").string();
        Script("pkexec", "printf '%s\\0' \"$@\" > '" + record + "'\n" + answer);
    }

    // The arguments pkexec was given; none when it never ran.
    std::optional<std::vector<std::string>> PkexecArguments() const {
        if (!fs::exists(folder_.Path() / "pkexec-args")) return std::nullopt;
        const std::string all = core::ReadFileBytes(folder_.Path() / "pkexec-args");
        std::vector<std::string> arguments;
        for (std::size_t start = 0; start < all.size();) {
            const std::size_t end = all.find('\0', start);
            arguments.push_back(all.substr(start, end - start));
            start = end + 1;
        }
        return arguments;
    }

    ServiceViewModel& Model(IDialogService* dialogs = nullptr) {
        ServiceTool tool{"collector", "ondrel", "wrenhold-ondrel", "collect", [this] { return ReadState(); }};
        model_.emplace(std::move(tool), [this] { return project_; },
                       std::make_shared<ServiceProcesses>(runtime_, folder_.Path() / "app"), dialogs);
        return *model_;
    }

    QCoro::Task<ServiceState> ReadState() {
        ++reads_;
        if (!state_) throw std::runtime_error("systemctl could not be run.");
        co_return *state_;
    }

    static void Run(AsyncCommand* command) { wrenhold::testing::Await(command->ExecuteAsync()); }

    std::string Tool() const { return (Bin() / "wrenhold").string(); }

    core::Runtime runtime_;
    wrenhold::testing::TempFolder folder_;
    PathScope path_{(folder_.Path() / "bin").string()};
    std::optional<std::string> project_;
    std::optional<ServiceState> state_ = ServiceState{true, false, "stopped (dead)"};
    int reads_ = 0;
    std::optional<ServiceViewModel> model_;
};

TEST_F(ServiceViewModelTest, EveryElevatedCommandRunsTheToolThroughPkexecWithItsArguments) {
    AnsweringDialogs yes(true);
    ServiceViewModel& model = Model(&yes);
    const struct {
        AsyncCommand* Command;
        std::vector<std::string> Arguments;
        const char* Message;
    } cases[] = {
        {model.InstallCommand(),
         {"ondrel", "service", "install", "--project", *project_, "--name", "wrenhold-ondrel"},
         "Installed the service wrenhold-ondrel."},
        {model.StartCommand(), {"ondrel", "service", "start", "--name", "wrenhold-ondrel"},
         "Started the service wrenhold-ondrel."},
        {model.StopCommand(), {"ondrel", "service", "stop", "--name", "wrenhold-ondrel"},
         "Stopped the service wrenhold-ondrel."},
        {model.RestartCommand(), {"ondrel", "service", "restart", "--name", "wrenhold-ondrel"},
         "Restarted the service wrenhold-ondrel."},
        {model.UninstallCommand(), {"ondrel", "service", "uninstall", "--name", "wrenhold-ondrel"},
         "Uninstalled the service wrenhold-ondrel."},
    };
    for (const auto& c : cases) {
        fs::remove(folder_.Path() / "pkexec-args");
        const int readsBefore = reads_;
        Run(c.Command);
        std::vector<std::string> expected{Tool()};
        expected.insert(expected.end(), c.Arguments.begin(), c.Arguments.end());
        EXPECT_EQ(PkexecArguments(), expected) << c.Message;
        EXPECT_EQ(model.Message().toStdString(), c.Message);
        EXPECT_EQ(model.Error(), QString());
        // What the tool said, trimmed; and the state is read again.
        std::string said = "did";
        for (const std::string& argument : c.Arguments) said += " " + argument;
        EXPECT_EQ(model.Output().toStdString(), said);
        EXPECT_EQ(reads_, readsBefore + 1);
        EXPECT_FALSE(model.IsBusy());
    }
    ASSERT_EQ(yes.Asked.size(), 1U);
    EXPECT_EQ(yes.Asked.front().toStdString(),
              "Uninstall the service wrenhold-ondrel? | It stops, and its program, project, log and saved passwords "
              "are removed from this computer. The history store is kept.");
}

TEST_F(ServiceViewModelTest, InstallingAnInstalledServiceSaysInstalledAgain) {
    ServiceViewModel& model = Model();
    Run(model.RefreshCommand());
    ASSERT_TRUE(model.IsInstalled());
    EXPECT_EQ(model.InstallText(), "Install again");
    Run(model.InstallCommand());
    EXPECT_EQ(model.Message(), "Installed again the service wrenhold-ondrel.");
}

// pkexec uses 126 and 127 itself and hands on the tool's own exit code, so its refusals are told from
// the tool's codes by pkexec's own words on standard error. The output is kept in every case.
TEST_F(ServiceViewModelTest, PkexecRefusalsAreToldFromTheToolsOwnCodesAndWorded) {
    const std::string declined = "Nothing was changed, as the administrator prompt was turned down.";
    const std::string notAuthorised =
        "Nothing was changed, as no administrator could be asked: this account may not ask, or no authentication "
        "agent is running. Copy the command and run it with sudo in a terminal.";
    const std::string failed = "The service could not be changed. What the command said is below.";
    const std::string did = "did ondrel service start --name wrenhold-ondrel";
    const struct {
        const char* Name;
        std::string Pkexec;
        const char* ToolCode;
        std::string Error;
        std::string Output;
    } cases[] = {
        {"prompt dismissed", "echo 'Error executing command as another user: Request dismissed' >&2\nexit 126\n", "0",
         declined, "Error executing command as another user: Request dismissed"},
        {"not authorised",
         "printf 'Error executing command as another user: Not authorized\\n\\nThis incident has been reported.\\n' "
         ">&2\nexit 127\n",
         "0", notAuthorised,
         "Error executing command as another user: Not authorized\n\nThis incident has been reported."},
        {"no agent",
         "echo 'Error executing command as another user: No authentication agent found.' >&2\nexit 127\n", "0",
         notAuthorised, "Error executing command as another user: No authentication agent found."},
        {"the tool's own 126", "exec \"$@\"\n", "126", failed, did},
        {"the tool's own 127", "exec \"$@\"\n", "127", failed, did},
        {"pkexec could not start the tool", "echo \"Error executing $1: Permission denied\" >&2\nexit 127\n", "0",
         "The command could not run as an administrator: pkexec could not start " + Tool() + " (Error executing " +
             Tool() + ": Permission denied). Copy the command and run it in a terminal opened as an administrator.",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        SetPkexec(c.Pkexec);
        std::ofstream(folder_.Path() / "tool-code") << c.ToolCode;
        ServiceViewModel& model = Model();
        const int readsBefore = reads_;
        Run(model.StartCommand());
        EXPECT_EQ(model.Error().toStdString(), c.Error);
        EXPECT_EQ(model.Message(), QString());
        EXPECT_EQ(model.Output().toStdString(), c.Output);
        EXPECT_EQ(reads_, readsBefore + 1);
    }
}

TEST_F(ServiceViewModelTest, AFailingToolShowsWhatItSaid) {
    std::ofstream(folder_.Path() / "tool-code") << "3";
    ServiceViewModel& model = Model();
    Run(model.StopCommand());
    EXPECT_EQ(model.Error(), "The service could not be changed. What the command said is below.");
    EXPECT_EQ(model.Output(), "did ondrel service stop --name wrenhold-ondrel");
}

TEST_F(ServiceViewModelTest, AHostileProjectPathArrivesAsOneArgument) {
    project_ = (folder_.Path() / "my shop 'x\" ; rm -rf ~ $(id)\nnext.json").string();
    std::ofstream(*project_) << "{}";
    ServiceViewModel& model = Model();
    Run(model.InstallCommand());
    EXPECT_EQ(PkexecArguments(), (std::vector<std::string>{Tool(), "ondrel", "service", "install", "--project",
                                                          *project_, "--name", "wrenhold-ondrel"}));
    EXPECT_EQ(model.Message(), "Installed the service wrenhold-ondrel.");
}

TEST_F(ServiceViewModelTest, AProjectPathThatIsNoFileIsNotHandedOn) {
    const struct {
        fs::path Path;
        const char* Problem;
    } cases[] = {
        {folder_.Path() / "missing.json", " is not there. Pick a project whose file exists."},
        {folder_.Path() / "app",
         " is not a regular file. Pick a project saved as a file, not a folder or a device."},
        {"/dev/null", " is not a regular file. Pick a project saved as a file, not a folder or a device."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path.string());
        project_ = c.Path.string();
        ServiceViewModel& model = Model();
        Run(model.InstallCommand());
        Run(model.RunHereCommand());
        EXPECT_EQ(model.Error().toStdString(), "The project file " + c.Path.string() + c.Problem);
        EXPECT_EQ(PkexecArguments(), std::nullopt);
        EXPECT_FALSE(model.IsRunningHere());
    }
}

TEST_F(ServiceViewModelTest, WithoutAProjectOnlyTheServiceCommandsRun) {
    project_ = std::nullopt;
    ServiceViewModel& model = Model();
    for (AsyncCommand* command : {model.InstallCommand(), model.OpenTerminalCommand(), model.RunHereCommand()}) {
        Run(command);
        EXPECT_EQ(model.Error(), "Pick a project first.");
    }
    EXPECT_EQ(PkexecArguments(), std::nullopt);
    EXPECT_FALSE(model.IsRunningHere());
    Run(model.StartCommand());
    EXPECT_EQ(model.Message(), "Started the service wrenhold-ondrel.");
    EXPECT_EQ(model.InstallLine().toStdString(),
              Tool() + " ondrel service install --project '<project file>' --name wrenhold-ondrel");
}

TEST_F(ServiceViewModelTest, UninstallAsksFirstAndNoDoesNothing) {
    AnsweringDialogs no(false);
    for (IDialogService* dialogs : {static_cast<IDialogService*>(&no), static_cast<IDialogService*>(nullptr)}) {
        ServiceViewModel& model = Model(dialogs);
        Run(model.UninstallCommand());
        EXPECT_EQ(PkexecArguments(), std::nullopt);
        EXPECT_EQ(model.Error(), QString());
        EXPECT_EQ(model.Message(), QString());
    }
    EXPECT_EQ(no.Asked.size(), 1U);
}

TEST_F(ServiceViewModelTest, WithoutTheToolNothingRunsAndTheWindowSaysWhereItLooked) {
    fs::remove(Bin() / "wrenhold");
    ServiceViewModel& model = Model();
    const std::string app = (folder_.Path() / "app").string();
    const std::string notFound = "The wrenhold command was not found in " + folder_.Path().string() + "/cli, " + app +
                                 "/cli, " + app +
                                 " or in a folder of the PATH that only administrators can change. Install the "
                                 "wrenhold command-line tool in one of those folders, or copy the command and run "
                                 "it where it is installed.";
    EXPECT_EQ(model.ToolNote().toStdString(), notFound);
    for (AsyncCommand* command : {model.InstallCommand(), model.StartCommand(), model.RunHereCommand()}) {
        Run(command);
        EXPECT_EQ(model.Error().toStdString(), notFound);
    }
    EXPECT_EQ(PkexecArguments(), std::nullopt);
    std::string copied;
    model.SetCopy([&](const std::string& text) { copied = text; });
    Run(model.CopyCommandCommand());
    EXPECT_EQ(copied, "wrenhold ondrel service install --project " + *project_ + " --name wrenhold-ondrel");
}

TEST_F(ServiceViewModelTest, AToolOthersCanChangeIsNotRunAndTheWindowSaysWhy) {
    fs::permissions(Bin(), fs::perms::group_write, fs::perm_options::add);
    ServiceViewModel& model = Model();
    const std::string why = "Passed over " + Tool() + ", as the folder " + Bin().string() + " can be changed by its group.";
    EXPECT_TRUE(model.ToolNote().endsWith(QString::fromStdString(" " + why))) << model.ToolNote().toStdString();
    Run(model.StartCommand());
    EXPECT_TRUE(model.Error().endsWith(QString::fromStdString(" " + why))) << model.Error().toStdString();
    EXPECT_EQ(PkexecArguments(), std::nullopt);
}

TEST_F(ServiceViewModelTest, CopiesTheInstallLineWithTheToolsFullPathQuotedForTheShell) {
    project_ = (folder_.Path() / "my shop.json").string();
    std::ofstream(*project_) << "{}";
    ServiceViewModel& model = Model();
    std::string copied;
    model.SetCopy([&](const std::string& text) { copied = text; });
    Run(model.CopyCommandCommand());
    EXPECT_EQ(copied, Tool() + " ondrel service install --project '" + *project_ + "' --name wrenhold-ondrel");
    EXPECT_EQ(model.InstallLine().toStdString(), copied);
    EXPECT_EQ(model.Message(),
              "Copied the install command. Run it in a terminal opened as an administrator, or with sudo.");
}

TEST_F(ServiceViewModelTest, TheAdministratorTerminalRunsTheInstallUnderSudoWithEveryWordQuoted) {
    project_ = (folder_.Path() / "it's a shop; $(id).json").string();
    std::ofstream(*project_) << "{}";
    const std::string terminalRecord = (folder_.Path() / "terminal-args").string();
    Script("x-terminal-emulator", "printf '%s\\0' \"$@\" > '" + terminalRecord + ".part'\nmv '" + terminalRecord +
                                      ".part' '" + terminalRecord + "'\n");
    ServiceViewModel& model = Model();
    Run(model.OpenTerminalCommand());
    EXPECT_EQ(model.Message(), "Opened a terminal as an administrator with the install command.");
    ASSERT_TRUE(wrenhold::testing::ProcessEventsUntil([&] { return fs::exists(terminalRecord); }));
    const std::string all = core::ReadFileBytes(terminalRecord);
    std::vector<std::string> arguments;
    for (std::size_t start = 0; start < all.size(); start = all.find('\0', start) + 1) {
        arguments.push_back(all.substr(start, all.find('\0', start) - start));
    }
    ASSERT_EQ(arguments.size(), 4U);
    EXPECT_EQ((std::vector<std::string>(arguments.begin(), arguments.begin() + 3)),
              (std::vector<std::string>{"-e", "/bin/sh", "-c"}));
    // The shell of the terminal hands sudo the arguments as they were.
    Script("sudo", "printf '%s\\0' \"$@\" > '" + (folder_.Path() / "pkexec-args").string() + "'\n");
    const pid_t shell = ::fork();
    if (shell == 0) {
        ::execl("/bin/sh", "sh", "-c", "SHELL=/bin/true; export SHELL; exec /bin/sh -c \"$1\"", "sh",
                arguments[3].c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(shell, &status, 0);
    EXPECT_EQ(PkexecArguments(), (std::vector<std::string>{"--", Tool(), "ondrel", "service", "install", "--project",
                                                          *project_, "--name", "wrenhold-ondrel"}));
}

// A terminal is watched for a while after it starts: one that cannot start, or ends at once with a
// failure, did not open; one that runs on did.
TEST_F(ServiceViewModelTest, ATerminalThatFailsAfterItWasFoundIsReported) {
    const std::string terminal = (Bin() / "x-terminal-emulator").string();
    const struct {
        const char* Name;
        std::string Script;
        std::string Error;
        const char* Message;
    } cases[] = {
        {"ends at once with a failure", "#!/bin/sh\necho 'cannot open display' >&2\nexit 1\n",
         "A terminal could not be opened: " + terminal +
             " ended at once with exit code 1, so no terminal opened. Copy the command instead.",
         ""},
        {"cannot start", "#!/nonexistent/interpreter\n",
         "A terminal could not be opened: " + terminal + " could not start: No such file or directory. Copy the "
                                                         "command instead.",
         ""},
        {"runs on", "#!/bin/sh\nexec sleep 5\n", "", "Opened a terminal as an administrator with the install command."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::ofstream(terminal) << c.Script;
        fs::permissions(terminal, fs::perms::owner_all);
        ServiceViewModel& model = Model();
        Run(model.OpenTerminalCommand());
        EXPECT_EQ(model.Error().toStdString(), c.Error);
        EXPECT_EQ(model.Message().toStdString(), c.Message);
    }
}

TEST_F(ServiceViewModelTest, WithoutATerminalTheErrorSaysSo) {
    ServiceViewModel& model = Model();
    // PATH holds the fakes, /usr/bin and /bin; the test machine has no terminal in those.
    if (fs::exists("/usr/bin/x-terminal-emulator")) GTEST_SKIP() << "this machine has a terminal emulator";
    Run(model.OpenTerminalCommand());
    EXPECT_EQ(model.Error(),
              "A terminal could not be opened: No terminal program (x-terminal-emulator) is installed here. Copy "
              "the command instead.");
}

TEST_F(ServiceViewModelTest, RunHereKeepsTheLast500LinesAndStopEndsTheWholeGroup) {
    ServiceViewModel& model = Model();
    Run(model.RunHereCommand());
    ASSERT_TRUE(model.IsRunningHere()) << model.Error().toStdString();
    EXPECT_EQ(model.Message(), "The collector runs here until you stop it or close the app.");
    ASSERT_TRUE(wrenhold::testing::ProcessEventsUntil(
        [&] { return model.Output().endsWith(QStringLiteral("line 10000")); }, 30s));
    const QStringList lines = model.Output().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 500);
    EXPECT_EQ(lines.front(), "line 9501");
    // A second run while one runs is ignored.
    Run(model.RunHereCommand());
    EXPECT_EQ(model.Output().split(QStringLiteral("\r\n")).size(), 500);

    const std::optional<int> group = model.RunningGroup();
    ASSERT_TRUE(group);
    Run(model.StopHereCommand());
    ASSERT_TRUE(wrenhold::testing::ProcessEventsUntil([&] { return !model.IsRunningHere(); }));
    EXPECT_EQ(model.Message(), "The collector stopped (exit code 137). What it said is below.");
    EXPECT_EQ(model.Output().split(QStringLiteral("\r\n")).size(), 500);
    EXPECT_TRUE(wrenhold::testing::ProcessEventsUntil([&] { return !wrenhold::testing::ProcessGroupIsAlive(*group); }));
    ASSERT_EQ(PkexecArguments(), std::nullopt);
}

// A collector that redraws its progress with CR, or writes without line ends, shows the line it is
// writing as it comes, and what is kept of it is bounded.
TEST_F(ServiceViewModelTest, RunHereShowsTheLineBeingWrittenAndBoundsIt) {
    Script("wrenhold",
           "printf 'line 1\\nline 2\\n'\n"
           "i=1; while [ $i -le 300 ]; do printf 'done %d%%\\r' $i; i=$((i+1)); done\n"
           "exec sleep 300\n");
    ServiceViewModel& model = Model();
    Run(model.RunHereCommand());
    EXPECT_TRUE(wrenhold::testing::ProcessEventsUntil(
        [&] { return model.Output() == QStringLiteral("line 1\r\nline 2\r\ndone 300%"); }))
        << model.Output().toStdString();
    Run(model.StopHereCommand());
    ASSERT_TRUE(wrenhold::testing::ProcessEventsUntil([&] { return !model.IsRunningHere(); }));

    Script("wrenhold", "head -c 100000 /dev/zero | tr '\\0' x\nexec sleep 300\n");
    Run(model.RunHereCommand());
    const std::size_t most = core::process::LiveProcess::MaxLineUnits;
    const std::size_t rest = 100000 % most;
    EXPECT_TRUE(wrenhold::testing::ProcessEventsUntil([&] {
        const QStringList lines = model.Output().split(QStringLiteral("\r\n"));
        return lines.size() == static_cast<qsizetype>(100000 / most + 1) &&
               lines.back().size() == static_cast<qsizetype>(rest);
    })) << model.Output().size();
    for (const QString& line : model.Output().split(QStringLiteral("\r\n"))) {
        EXPECT_LE(line.size(), static_cast<qsizetype>(most));
    }
    Run(model.StopHereCommand());
    ASSERT_TRUE(wrenhold::testing::ProcessEventsUntil([&] { return !model.IsRunningHere(); }));
}

TEST_F(ServiceViewModelTest, RunHereHandsTheToolItsArgumentsAndReportsAPlainEnd) {
    Script("wrenhold", "for a in \"$@\"; do echo \"[$a]\"; done\n");
    ServiceViewModel& model = Model();
    Run(model.RunHereCommand());
    ASSERT_TRUE(wrenhold::testing::ProcessEventsUntil([&] { return !model.IsRunningHere(); }));
    EXPECT_EQ(model.Output().toStdString(),
              "[ondrel]\r\n[collect]\r\n[--project]\r\n[" + *project_ + "]\r\n[--no-prompt]");
    EXPECT_EQ(model.Message(), "The collector stopped.");
}

TEST_F(ServiceViewModelTest, ClosingTheModelStopsTheCollectorRunHere) {
    ServiceViewModel& model = Model();
    Run(model.RunHereCommand());
    const std::optional<int> group = model.RunningGroup();
    ASSERT_TRUE(group);
    model_.reset();
    EXPECT_TRUE(wrenhold::testing::ProcessEventsUntil([&] { return !wrenhold::testing::ProcessGroupIsAlive(*group); }));
}

TEST_F(ServiceViewModelTest, RefreshWordsTheState) {
    ServiceViewModel& model = Model();
    EXPECT_EQ(model.Heading(), "The collector service");
    state_ = ServiceState{true, true, "running (active (running))"};
    Run(model.RefreshCommand());
    EXPECT_EQ(model.StateText(), "The service wrenhold-ondrel is running (active (running)).");
    EXPECT_TRUE(model.IsInstalled());
    EXPECT_TRUE(model.IsServiceRunning());
    state_ = ServiceState{false, false, "notinstalled"};
    Run(model.RefreshCommand());
    EXPECT_EQ(model.StateText(), "The service wrenhold-ondrel is not installed on this computer.");
    EXPECT_EQ(model.InstallText(), "Install service");
    EXPECT_FALSE(model.IsInstalled());
    // A failing read changes only the state's words.
    state_ = std::nullopt;
    Run(model.RefreshCommand());
    EXPECT_EQ(model.StateText(), "The service's state could not be read: systemctl could not be run.");
    EXPECT_FALSE(model.IsInstalled());
}

}  // namespace
}  // namespace wrenhold::desktop
