#include "engine/project/OndrelProject.h"

#include "core/io/FileIo.h"
#include "core/io/FileNotFoundException.h"
#include "core/runtime/CancelSource.h"
#include "core/runtime/OperationCanceledException.h"
#include "core/runtime/Runtime.h"
#include "engine/project/MonitorReaderTesting.h"
#include "monitor/MonitorProjectException.h"
#include "support/TempFolder.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace wrenhold::ondrel {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

std::string Crlf(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// A project that uses every section and monitors of all fourteen kinds, laid out exactly as the
// writer lays it out, so that load and save must give back these bytes.
const std::string FullProject = Crlf(R"({
  "name": "Shop",
  "store": {
    "server": "db.example.test",
    "database": "Monitoring",
    "signIn": "sql",
    "user": "monitor"
  },
  "intervalSeconds": 120,
  "retentionDays": 30,
  "atATime": 4,
  "location": "Office",
  "listener": {
    "port": 9443,
    "address": "https://monitor.example.test:9443",
    "certificate": "listener.pem",
    "key": "listener.key"
  },
  "monitors": [
    {
      "name": "Web",
      "kind": "url",
      "url": "https://shop.example.test/",
      "group": "Shop",
      "slowMs": 500,
      "status": 301,
      "keyword": "Sold \"out\"",
      "keywordAbsent": true,
      "followRedirects": false,
      "method": "POST",
      "user": "admin",
      "trustCertificate": true
    },
    {
      "name": "Tls",
      "kind": "certificate",
      "host": "shop.example.test",
      "port": 8443,
      "warningDays": 40,
      "criticalDays": 10
    },
    {
      "name": "Registration",
      "kind": "domain",
      "domain": "example.test"
    },
    {
      "name": "Router",
      "kind": "ping",
      "host": "10.0.0.1",
      "count": 2
    },
    {
      "name": "Database",
      "kind": "port",
      "host": "db.example.test",
      "port": 5432,
      "expect": "ready"
    },
    {
      "name": "Spf",
      "kind": "dns",
      "host": "example.test",
      "recordType": "TXT",
      "expected": "v=spf1",
      "resolver": "10.0.0.2"
    },
    {
      "name": "Post",
      "kind": "mail",
      "host": "mx.example.test",
      "port": 2525,
      "security": "startTls",
      "user": "ops",
      "to": "ops@example.test"
    },
    {
      "name": "Files",
      "kind": "ftp",
      "host": "files.example.test",
      "protocol": "sftp",
      "user": "deploy",
      "path": "/in",
      "signIn": "key",
      "hostKey": "SHA256:47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU"
    },
    {
      "name": "Backup job",
      "kind": "heartbeat",
      "schedule": {
        "cron": null,
        "every": "day",
        "at": "02:00",
        "days": null,
        "between": null,
        "day": null
      },
      "graceMinutes": 30,
      "timeZone": "Europe/London",
      "token": "beat-token-1"
    },
    {
      "name": "Box",
      "kind": "host",
      "host": "box.example.test",
      "tokenHash": "sha256:0000000000000000000000000000000000000000000000000000000000000000",
      "services": [
        "cron"
      ],
      "processes": [
        "nginx",
        "php-fpm"
      ],
      "diskWarning": 25,
      "diskCritical": 10
    },
    {
      "name": "Mail reputation",
      "kind": "blacklist",
      "domain": "example.test",
      "lists": [
        "Spamhaus ZEN"
      ],
      "dkimSelectors": [
        "selector1"
      ]
    },
    {
      "name": "Switch",
      "kind": "snmp",
      "host": "switch.example.test",
      "user": "ops",
      "version": "3",
      "auth": "sha256",
      "privacy": "des",
      "interfaces": [
        "eth0"
      ],
      "values": [
        {
          "name": "Battery",
          "oid": "1.3.6.1.4.1.1",
          "warning": 20,
          "critical": 10,
          "below": true
        },
        {
          "name": "Temperature",
          "oid": "1.3.6.1.4.1.2",
          "critical": 70.5
        }
      ]
    },
    {
      "name": "Orders queue",
      "kind": "azure",
      "resource": "/subscriptions/00000000-0000-0000-0000-000000000000/resourceGroups/shop/providers/Microsoft.ServiceBus/namespaces/bus/queues/orders",
      "depthWarning": 100,
      "depthCritical": 1000
    },
    {
      "name": "Resize",
      "kind": "aws",
      "resource": "arn:aws:lambda:eu-west-1:123456789012:function:resize",
      "profile": "shop",
      "errorsWarning": 1,
      "errorsCritical": 5
    }
  ],
  "maintenance": [
    {
      "name": "Nightly",
      "schedule": "0 2 * * *",
      "minutes": 60,
      "timeZone": "Europe/London",
      "monitors": [
        "Web"
      ]
    }
  ],
  "statusPage": {
    "title": "Shop status",
    "serve": true,
    "monitors": [
      "Web",
      "Post"
    ],
    "everyMinutes": 10
  },
  "alerts": {
    "repeatMinutes": 30,
    "sendResolved": false,
    "rules": {
      "down": "critical"
    },
    "channels": [
      {
        "name": "Ops",
        "type": "email",
        "smtpServer": "smtp.example.test",
        "port": 2525,
        "from": "monitor@example.test",
        "to": [
          "ops@example.test"
        ],
        "user": "monitor"
      }
    ]
  }
}
)");

class OndrelProjectFilesTest : public ::testing::Test {
protected:
    core::Runtime runtime_;
    testing::TempFolder folder_;

    OndrelProject Load(const fs::path& path, core::CancelToken token = {}) {
        return runtime_.RunSync(OndrelProject::LoadAsync(runtime_, path.string(), std::move(token)));
    }

    std::string Save(const fs::path& path, const OndrelProject& project, core::CancelToken token = {}) {
        return runtime_.RunSync(OndrelProject::SaveAsync(
            runtime_, path.string(), project.Name, project.Store, project.Monitors.Items(), project.Settings,
            std::move(token), project.Alerts, project.Maintenance.Items(), project.StatusPage));
    }
};

TEST_F(OndrelProjectFilesTest, AFullProjectOfEveryKindLoadsAndSavesBackToTheSameBytes) {
    const fs::path original = folder_.Path() / "shop.ondrel.json";
    core::ReplaceFile(original, FullProject);
    const OndrelProject loaded = Load(original);
    ASSERT_EQ(loaded.Monitors.Items().size(), 14U);
    EXPECT_EQ(loaded.Maintenance.Items().size(), 1U);
    ASSERT_TRUE(loaded.StatusPage);
    EXPECT_EQ(loaded.Alerts.Channels->size(), 1U);

    const fs::path copy = folder_.Path() / "copy.ondrel.json";
    EXPECT_EQ(Save(copy, loaded), copy.string());
    EXPECT_EQ(core::ReadFileBytes(copy), FullProject);

    // The lists inside alerts, maintenance and the status page compare by identity, so the second
    // load is compared through its monitors' values and, for the rest, through the bytes above.
    const OndrelProject again = Load(copy);
    ASSERT_EQ(again.Monitors.Items().size(), loaded.Monitors.Items().size());
    for (std::size_t i = 0; i < again.Monitors.Items().size(); ++i) {
        EXPECT_TRUE(testing_support::SameValues(again.Monitors[i], loaded.Monitors[i]));
    }
    EXPECT_EQ(again.Name, "Shop");
    EXPECT_EQ(again.Store, loaded.Store);
    EXPECT_EQ(again.Settings, loaded.Settings);
    EXPECT_EQ(again.Settings.CertificatePath, (folder_.Path() / "listener.pem").string());
}

TEST_F(OndrelProjectFilesTest, ReadsTheTextInTheEncodingItsByteOrderMarkNames) {
    const std::string text = R"({"name": "Caf)"s + "\xC3\xA9" + R"(", "monitors": [{"name": "P", "kind": "ping", "host": "a"}]})";
    std::string utf16;
    for (const char c : R"({"name": "Caf)"s) utf16 += {c, '\0'};
    utf16 += "\xE9\0"s;
    for (const char c : R"(", "monitors": [{"name": "P", "kind": "ping", "host": "a"}]})"s) utf16 += {c, '\0'};
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {{"plain UTF-8", text}, {"UTF-8 mark", "\xEF\xBB\xBF" + text}, {"UTF-16 LE mark", "\xFF\xFE" + utf16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = folder_.Path() / "cafe.ondrel.json";
        core::ReplaceFile(path, c.bytes);
        EXPECT_EQ(Load(path).Name, "Caf\xC3\xA9");
    }
}

TEST_F(OndrelProjectFilesTest, AMissingFileNamesItsFullPath) {
    const fs::path path = folder_.Path() / "sub" / ".." / "none.ondrel.json";
    const std::string full = (folder_.Path() / "none.ondrel.json").string();
    try {
        (void)Load(path);
        FAIL() << "loaded a missing file";
    } catch (const core::FileNotFoundException& error) {
        EXPECT_EQ(std::string(error.what()), "Project file not found: " + full);
        EXPECT_EQ(error.Path(), full);
    }
}

TEST_F(OndrelProjectFilesTest, APathThatIsNoSmallRegularFileIsRefusedUnreadWithASentence) {
    const fs::path pipe = folder_.Path() / "pipe.ondrel.json";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const fs::path folder = folder_.Path() / "folder.ondrel.json";
    fs::create_directory(folder);
    // Sparse: it takes no room on the disk, and is read only if the bound is not kept.
    const fs::path huge = folder_.Path() / "huge.ondrel.json";
    std::ofstream(huge, std::ios::binary).close();
    fs::resize_file(huge, OndrelProject::MaxFileBytes + 1);
    const fs::path linked = folder_.Path() / "linked.ondrel.json";
    fs::create_symlink("/dev/zero", linked);
    const struct {
        fs::path Path;
        const char* Problem;
    } cases[] = {
        {pipe, "this is a named pipe, not a regular file. Pick a project saved as a file."},
        {"/dev/zero", "this is a device, not a regular file. Pick a project saved as a file."},
        {linked, "this is a device, not a regular file. Pick a project saved as a file."},
        {folder, "this is a folder, not a project file. Pick the project file itself."},
        {huge, "the file holds 257 MiB, more than the 256 MiB a project file may hold (64,000 monitors take about "
               "80 MB). Pick the project file itself."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path.string());
        try {
            (void)Load(c.Path);
            FAIL() << "loaded what is no project file";
        } catch (const monitor::MonitorProjectException& error) {
            EXPECT_EQ(error.Problem(), c.Problem);
            EXPECT_EQ(error.Line(), 0);
            EXPECT_EQ(error.Path(), c.Path.string());
        }
    }
}

TEST_F(OndrelProjectFilesTest, TheLoadedProjectKeepsTheFullPathInItsMessagesAndPath) {
    const fs::path path = folder_.Path() / "a.ondrel.json";
    core::ReplaceFile(path, "{\"monitors\": []}");
    try {
        (void)Load(path);
        FAIL() << "loaded a project without monitors";
    } catch (const monitor::MonitorProjectException& error) {
        EXPECT_EQ(error.Path(), path.string());
    }
    core::ReplaceFile(path, R"({"monitors": [{"name": "P", "kind": "ping", "host": "a"}]})");
    EXPECT_EQ(Load(path).Path, path.string());
}

TEST_F(OndrelProjectFilesTest, ASaveThatWouldNotReadBackWritesNothing) {
    OndrelProject project = OndrelProject::Parse(R"({"monitors": [{"name": "P", "kind": "ping", "host": "a"}]})", "x");
    std::vector<OndrelMonitor> twins{project.Monitors[0], project.Monitors[0]};
    project.Monitors = std::move(twins);
    const fs::path path = folder_.Path() / "twins.ondrel.json";
    EXPECT_THROW((void)Save(path, project), monitor::MonitorProjectException);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(fs::is_empty(folder_.Path()));
}

TEST_F(OndrelProjectFilesTest, ACancelledLoadOrSaveEndsWithTheCancellationAndWritesNothing) {
    const fs::path path = folder_.Path() / "a.ondrel.json";
    core::ReplaceFile(path, R"({"monitors": [{"name": "P", "kind": "ping", "host": "a"}]})");
    const OndrelProject project = Load(path);
    core::CancelSource source;
    source.Cancel();
    EXPECT_THROW((void)Load(path, source.Token()), core::OperationCanceledException);
    const fs::path other = folder_.Path() / "b.ondrel.json";
    EXPECT_THROW((void)Save(other, project, source.Token()), core::OperationCanceledException);
    EXPECT_FALSE(fs::exists(other));
}

using Clock = std::chrono::steady_clock;

// How long a whole load takes from its start until its runtime has ended.
Clock::duration WholeLoad(const fs::path& path) {
    const auto start = Clock::now();
    {
        core::Runtime runtime(core::RuntimeOptions{.WorkerThreads = 1, .BlockingThreads = 1});
        EXPECT_EQ(runtime.RunSync(OndrelProject::LoadAsync(runtime, path.string(), {})).Monitors.Items().size(),
                  200'000U);
    }
    return Clock::now() - start;
}

// How long a load cancelled after `cancelAfter` goes on from its cancellation until its runtime has
// ended, or nothing when it finished before the cancellation came. The runtime has one blocking
// thread and waits for it as it ends, so the time includes whatever work the load goes on doing
// once its caller has stopped waiting.
std::optional<Clock::duration> TimeAfterCancelling(const fs::path& path, Clock::duration cancelAfter) {
    const auto start = Clock::now();
    bool cancelled = false;
    {
        core::Runtime runtime(core::RuntimeOptions{.WorkerThreads = 1, .BlockingThreads = 1});
        core::CancelSource source;
        source.CancelAfter(cancelAfter);
        try {
            (void)runtime.RunSync(OndrelProject::LoadAsync(runtime, path.string(), source.Token()));
        } catch (const core::OperationCanceledException&) {
            cancelled = true;
        }
    }
    if (!cancelled) return std::nullopt;
    return Clock::now() - start - cancelAfter;
}

TEST_F(OndrelProjectFilesTest, ACancelledLoadOfABigProjectStopsItsWork) {
    std::string text = "{\"monitors\": [";
    for (int i = 0; i < 200'000; ++i)
        text += (i == 0 ? "" : ",\n") + fmt::format(R"({{"name": "Router {}", "kind": "ping", "host": "10.0.0.1"}})", i);
    text += "]}";
    const fs::path path = folder_.Path() / "big.ondrel.json";
    core::ReplaceFile(path, text);

    // Cancelled early, midway and late in the load, in whichever of its steps it then is, a load that
    // stops itself ends at its next look at the token, long before the rest of its work would be
    // done. A retry measures a whole load again, as the machine's other work changes how long one
    // takes; a try that a busier or calmer moment spoils (the load ended before the
    // cancellation, or went on longer) is made again. A load that goes on after its cancellation
    // fails every try, as its remaining work takes as long each time.
    for (const double share : {0.1, 0.4, 0.7}) {
        SCOPED_TRACE(fmt::format("cancelled after {:.0f}% of a whole load", share * 100));
        bool stopped = false;
        std::string tries;
        auto whole = std::min(WholeLoad(path), WholeLoad(path));
        for (int attempt = 0; attempt < 5 && !stopped; ++attempt) {
            if (attempt > 0) whole = std::min(WholeLoad(path), WholeLoad(path));
            const auto cancelAfter = std::chrono::duration_cast<Clock::duration>(whole * share);
            const auto after = TimeAfterCancelling(path, cancelAfter);
            const auto ms = [](Clock::duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); };
            if (!after) {
                tries += fmt::format("\n  a whole load took {} ms and this one ended before its cancellation", ms(whole));
                continue;
            }
            stopped = *after < (whole - cancelAfter) / 2;
            tries += fmt::format("\n  a whole load took {} ms and this one went on for {} ms after its cancellation",
                                 ms(whole), ms(*after));
        }
        EXPECT_TRUE(stopped) << "the load did not stop soon after its cancellation:" << tries;
    }
}

}  // namespace
}  // namespace wrenhold::ondrel
