#include "app/Views/OndrelWindows.h"

#include "app/Views/FilePickerModel.h"

#include "qtsupport/EventLoop.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QUrl>
#include <QtQml/QQmlExtensionPlugin>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The windows' files import the modules they belong to.
Q_IMPORT_QML_PLUGIN(Wrenhold_CommonPlugin)
Q_IMPORT_QML_PLUGIN(Wrenhold_DesktopPlugin)

namespace wrenhold::desktop {
namespace {

using wrenhold::testing::ProcessEventsUntil;

// Stands in for the system's launcher: records the addresses it is asked to open.
class OpenedFiles : public QObject {
    Q_OBJECT

public:
    std::vector<QUrl> Urls;

public slots:
    void open(const QUrl& url) { Urls.push_back(url); }
};

// What an operation ended with, as text, so that every operation's answer compares alike.
struct Outcome {
    bool Done = false;
    std::optional<std::string> Answer;
};

// One dialog operation: how to start it, the window it shows, and how to fill that window so that
// OK gives `Answer`.
struct DialogCase {
    const char* Name;
    std::function<void(OndrelWindows&, Outcome&)> Start;
    QString Title;
    std::function<void(QQuickWindow&)> Fill;
    std::string Answer;
};

template <class T>
std::function<void(std::optional<T>)> Into(Outcome& outcome, std::function<std::string(const T&)> text) {
    return [&outcome, text = std::move(text)](std::optional<T> answer) {
        outcome.Done = true;
        if (answer) outcome.Answer = text(*answer);
    };
}

void SetText(QQuickWindow& window, const char* box, const QString& text) {
    auto* item = window.findChild<QQuickItem*>(QString::fromLatin1(box));
    ASSERT_NE(item, nullptr) << box;
    item->setProperty("text", text);
}

std::vector<DialogCase> DialogCases() {
    return {
        {"password",
         [](OndrelWindows& windows, Outcome& outcome) {
             windows.AskPasswordAsync("db.example", "reporter", std::string("to read the history"))
                 .then(Into<SqlPasswordAnswer>(outcome, [](const SqlPasswordAnswer& answer) {
                     return answer.Password + (answer.Remember ? "|remember" : "|forget");
                 }));
         },
         QStringLiteral("SQL login password"),
         [](QQuickWindow& window) { SetText(window, "PasswordBox", QStringLiteral(" s3cret ")); }, " s3cret |forget"},
        {"store",
         [](OndrelWindows& windows, Outcome& outcome) {
             windows
                 .AskStoreAsync("History store for Shop",
                                [](const ServerFields& fields) {
                                    monitor::WatchedServer server;
                                    server.Target.Server = fields.Server;
                                    return ServerFieldsCheck::Valid(server);
                                })
                 .then(Into<monitor::WatchedServer>(
                     outcome, [](const monitor::WatchedServer& server) { return server.Target.Server; }));
         },
         QStringLiteral("History store"),
         [](QQuickWindow& window) { SetText(window, "ServerBox", QStringLiteral("sql.example")); }, "sql.example"},
        {"project",
         [](OndrelWindows& windows, Outcome& outcome) {
             windows
                 .AskProjectAsync([](const ProjectFields& fields) {
                     NewProject project;
                     project.Name = fields.Project;
                     return ProjectFieldsCheck::Valid(project);
                 })
                 .then(Into<NewProject>(outcome, [](const NewProject& project) { return project.Name; }));
         },
         QStringLiteral("New project"),
         [](QQuickWindow& window) { SetText(window, "ProjectBox", QStringLiteral("Shop")); }, "Shop"},
        {"secret",
         [](OndrelWindows& windows, Outcome& outcome) {
             windows.AskSecretAsync("Webhook secret", "Kept in the system's secret store.", {})
                 .then(Into<std::string>(outcome, [](const std::string& secret) { return secret; }));
         },
         QStringLiteral("Secret"),
         [](QQuickWindow& window) { SetText(window, "SecretBox", QStringLiteral("token")); }, "token"},
        {"incident",
         [](OndrelWindows& windows, Outcome& outcome) {
             // Every note is written at once.
             const IOndrelWindows::IncidentSave written = [](IncidentNote) -> QCoro::Task<std::optional<std::string>> {
                 co_return std::nullopt;
             };
             windows
                 .AskIncidentNoteAsync("New incident on Shop", "", true, ondrel::IncidentState::Investigating, false,
                                       written)
                 .then(Into<IncidentNote>(outcome, [](const IncidentNote& note) {
                     return note.Title.value_or("<none>") + "|" + std::string(ondrel::OndrelIncident::Words(note.State)) +
                            "|" + note.Note;
                 }));
         },
         QStringLiteral("New incident"),
         [](QQuickWindow& window) {
             SetText(window, "TitleBox", QStringLiteral(" Checkout is slow "));
             SetText(window, "NoteBox", QStringLiteral("Looking."));
         },
         "Checkout is slow|Investigating|Looking."},
    };
}

class OndrelWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine_.addImportPath(QStringLiteral("qrc:/"));
        owner_.resize(800, 600);
        owner_.show();
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened_, "open");
    }

    void TearDown() override {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        // The closed windows go with the events still queued for them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The dialog window that is open over the owner, if any.
    [[nodiscard]] QQuickWindow* Shown() const {
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            if (window != &owner_ && window->isVisible()) return qobject_cast<QQuickWindow*>(window);
        }
        return nullptr;
    }

    [[nodiscard]] QQuickWindow* WaitShown() const {
        EXPECT_TRUE(ProcessEventsUntil([this] { return Shown() != nullptr && Shown()->isExposed(); }));
        return Shown();
    }

    // The file picker open over the owner, if any.
    [[nodiscard]] QObject* Picker() const {
        QObject* picker = owner_.findChild<QObject*>(QStringLiteral("FilePicker"));
        return picker != nullptr && picker->property("visible").toBool() ? picker : nullptr;
    }

    // Selects the file in the open picker's own file list, as a click on it would. Under the offscreen
    // platform the picker is Qt Quick's own: a popup in its owner window beside the picker object.
    [[nodiscard]] bool Choose(const QObject& picker, const QString& path) const {
        const QFileInfo file(path);
        for (QObject* list : owner_.findChildren<QObject*>()) {
            if (list == &picker || list->metaObject()->indexOfProperty("selectedFile") < 0 ||
                !list->property("visible").toBool()) {
                continue;
            }
            list->setProperty("currentFolder", QUrl::fromLocalFile(file.absolutePath()));
            list->setProperty("selectedFile", QUrl::fromLocalFile(path));
            return list->property("selectedFile").toUrl() == QUrl::fromLocalFile(path);
        }
        return false;
    }

    void WaitDone(const Outcome& outcome) const {
        EXPECT_TRUE(ProcessEventsUntil([&outcome] { return outcome.Done; }));
        EXPECT_EQ(Shown(), nullptr);
        EXPECT_EQ(Picker(), nullptr);
    }

    QQmlEngine engine_;
    QQuickWindow owner_;
    QWindow* ownerToGive_ = &owner_;
    QTemporaryDir dataFolder_;
    // The projects folder is made by the first new project; until then it is not there.
    std::filesystem::path projectsFolder_ = std::filesystem::path(dataFolder_.path().toStdString()) / "projects";
    OndrelWindows windows_{engine_, [this] { return ownerToGive_; }, projectsFolder_};
    OpenedFiles opened_;
};

TEST_F(OndrelWindowsTest, WithoutAnOwnerEveryOperationEndsAtOnceWithNothingShown) {
    ownerToGive_ = nullptr;
    const std::vector<DialogCase> dialogs = DialogCases();
    // One outcome for each dialog, then the two pickers.
    std::vector<Outcome> outcomes(dialogs.size() + 2);
    for (std::size_t index = 0; index < dialogs.size(); ++index) dialogs[index].Start(windows_, outcomes[index]);
    const auto path = [](const std::string& chosen) { return chosen; };
    windows_.PickProjectAsync().then(Into<std::string>(outcomes[dialogs.size()], path));
    windows_.PickKeyFileAsync().then(Into<std::string>(outcomes[dialogs.size() + 1], path));
    bool openDone = false;
    windows_.OpenFileAsync("/tmp/status.html").then([&openDone] { openDone = true; });

    for (const Outcome& outcome : outcomes) {
        EXPECT_TRUE(outcome.Done);
        EXPECT_EQ(outcome.Answer, std::nullopt);
    }
    EXPECT_TRUE(openDone);
    EXPECT_EQ(Shown(), nullptr);
    EXPECT_EQ(owner_.findChild<QObject*>(QStringLiteral("FilePicker")), nullptr);
    EXPECT_TRUE(opened_.Urls.empty());
}

TEST_F(OndrelWindowsTest, EachDialogShowsItsWindowModallyOverTheOwnerAndGivesItsAnswer) {
    for (const DialogCase& dialog : DialogCases()) {
        SCOPED_TRACE(dialog.Name);
        Outcome outcome;
        dialog.Start(windows_, outcome);
        QQuickWindow* window = WaitShown();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->title(), dialog.Title);
        EXPECT_EQ(window->transientParent(), &owner_);
        EXPECT_EQ(window->modality(), Qt::WindowModal);
        EXPECT_FALSE(outcome.Done);
        dialog.Fill(*window);
        auto* accept = window->findChild<QQuickItem*>(QStringLiteral("AcceptButton"));
        ASSERT_NE(accept, nullptr);
        QMetaObject::invokeMethod(accept, "clicked");
        WaitDone(outcome);
        EXPECT_EQ(outcome.Answer, dialog.Answer);
    }
}

TEST_F(OndrelWindowsTest, CancellingOrClosingADialogGivesNothing) {
    for (const DialogCase& dialog : DialogCases()) {
        for (const bool byCancel : {true, false}) {
            SCOPED_TRACE(std::string(dialog.Name) + (byCancel ? " cancelled" : " closed"));
            Outcome outcome;
            dialog.Start(windows_, outcome);
            QQuickWindow* window = WaitShown();
            ASSERT_NE(window, nullptr);
            dialog.Fill(*window);
            if (byCancel) {
                QMetaObject::invokeMethod(window->findChild<QQuickItem*>(QStringLiteral("CancelButton")), "clicked");
            } else {
                window->close();
            }
            WaitDone(outcome);
            EXPECT_EQ(outcome.Answer, std::nullopt);
        }
    }
}

TEST_F(OndrelWindowsTest, ADialogOpensOverTheWindowTheOwnerFunctionNamesWhenAsked) {
    QQuickWindow other;
    other.resize(400, 300);
    other.show();
    ownerToGive_ = &other;
    Outcome outcome;
    DialogCases().front().Start(windows_, outcome);
    QQuickWindow* window = nullptr;
    ASSERT_TRUE(ProcessEventsUntil([&] {
        for (QWindow* shown : QGuiApplication::topLevelWindows()) {
            if (shown != &owner_ && shown != &other && shown->isExposed()) window = qobject_cast<QQuickWindow*>(shown);
        }
        return window != nullptr;
    }));
    EXPECT_EQ(window->transientParent(), &other);
    window->close();
    EXPECT_TRUE(ProcessEventsUntil([&outcome] { return outcome.Done; }));
}

// The keyboard goes back to the owner when a dialog closes, so the owner's keys work at once.
TEST_F(OndrelWindowsTest, TheOwnerTakesTheKeyboardBackWhenADialogCloses) {
    owner_.requestActivate();
    ASSERT_TRUE(ProcessEventsUntil([this] { return QGuiApplication::focusWindow() == &owner_; }));
    Outcome outcome;
    DialogCases().front().Start(windows_, outcome);
    QQuickWindow* window = WaitShown();
    ASSERT_NE(window, nullptr);
    window->requestActivate();
    ASSERT_TRUE(ProcessEventsUntil([window] { return QGuiApplication::focusWindow() == window; }));
    window->close();
    WaitDone(outcome);
    EXPECT_TRUE(ProcessEventsUntil([this] { return QGuiApplication::focusWindow() == &owner_; }));
}

// Records the height a dialog window has as it is shown, before the window system maps it.
class HeightsAtShow : public QObject {
public:
    std::vector<int> Heights;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (const auto* window = qobject_cast<QQuickWindow*>(watched)) Heights.push_back(window->height());
        }
        return false;
    }
};

// A window manager may refuse a height asked for after mapping; so each dialog is mapped at the
// height its laid-out content takes, and keeps it once drawn, with its buttons inside.
TEST_F(OndrelWindowsTest, EachDialogIsMappedAtTheHeightOfItsLaidOutContent) {
    for (const DialogCase& dialog : DialogCases()) {
        SCOPED_TRACE(dialog.Name);
        HeightsAtShow atShow;
        QCoreApplication::instance()->installEventFilter(&atShow);
        Outcome outcome;
        dialog.Start(windows_, outcome);
        QQuickWindow* window = WaitShown();
        QCoreApplication::instance()->removeEventFilter(&atShow);
        ASSERT_NE(window, nullptr);
        int frames = 0;
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [&frames] { ++frames; });
        ASSERT_TRUE(ProcessEventsUntil([&] {
            window->update();
            return frames >= 3;
        }));

        ASSERT_EQ(atShow.Heights.size(), 1U);
        EXPECT_EQ(atShow.Heights.front(), window->height());
        EXPECT_EQ(window->minimumHeight(), window->height());
        EXPECT_EQ(window->maximumHeight(), window->height());
        const auto* accept = window->findChild<QQuickItem*>(QStringLiteral("AcceptButton"));
        ASSERT_NE(accept, nullptr);
        EXPECT_LE(accept->mapToScene(QPointF(0, accept->height())).y(), window->height());
        window->close();
        WaitDone(outcome);
    }
}

// One picker operation and what it offers.
struct PickerCase {
    const char* Name;
    std::function<QCoro::Task<std::optional<std::string>>(OndrelWindows&)> Start;
    QString Title;
    QStringList Filters;
};

std::vector<PickerCase> PickerCases() {
    return {
        {"project", [](OndrelWindows& windows) { return windows.PickProjectAsync(); },
         QStringLiteral("Choose an Ondrel project file"),
         {QStringLiteral("Ondrel project (*.ondrel.json)"), QStringLiteral("JSON (*.json)")}},
        {"key", [](OndrelWindows& windows) { return windows.PickKeyFileAsync(); },
         QStringLiteral("Choose the private key file, such as id_ed25519 in your .ssh folder"), {}},
    };
}

// How a pick ends: the file accepted (none for a cancel), which is also the path it gives.
struct PickEnd {
    const char* Name;
    std::optional<std::string> Chosen;
};

TEST_F(OndrelWindowsTest, TheProjectPickerStartsInTheProjectsFolderOrTheNearestFolderAboveIt) {
    const auto startFolder = [this] {
        Outcome outcome;
        windows_.PickProjectAsync().then(Into<std::string>(outcome, [](const std::string& path) { return path; }));
        EXPECT_TRUE(ProcessEventsUntil([this] { return Picker() != nullptr; }));
        QObject* shown = Picker();
        const QUrl folder = shown == nullptr ? QUrl() : shown->property("currentFolder").toUrl();
        if (shown != nullptr) QMetaObject::invokeMethod(shown, "reject");
        WaitDone(outcome);
        return folder;
    };

    EXPECT_EQ(startFolder(), QUrl::fromLocalFile(dataFolder_.path()));
    std::filesystem::create_directory(projectsFolder_);
    EXPECT_EQ(startFolder(), QUrl::fromLocalFile(QString::fromStdString(projectsFolder_.string())));
}

TEST_F(OndrelWindowsTest, APickerOffersOneFileOverTheOwnerAndGivesItsLocalPath) {
    // The picker takes only files that are there.
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto made = [&folder](const char* name) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return file.fileName().toStdString();
    };
    const std::vector<PickEnd> ends{
        {"a key without an extension", made("id_ed25519")},
        {"a project file", made("shop.ondrel.json")},
        {"a cancel", std::nullopt},
    };
    for (const PickerCase& picker : PickerCases()) {
        for (const PickEnd& end : ends) {
            SCOPED_TRACE(std::string(picker.Name) + " picker, " + end.Name);
            Outcome outcome;
            picker.Start(windows_).then(Into<std::string>(outcome, [](const std::string& path) { return path; }));
            ASSERT_TRUE(ProcessEventsUntil([this] { return Picker() != nullptr; }));
            QObject* shown = Picker();
            EXPECT_EQ(shown->property("title").toString(), picker.Title);
            EXPECT_EQ(shown->property("nameFilters").toStringList(), picker.Filters);
            EXPECT_EQ(shown->property("parentWindow").value<QWindow*>(), &owner_);
            // FileDialog.OpenFile: a single existing file.
            EXPECT_EQ(shown->property("fileMode").toInt(), 0);
            EXPECT_FALSE(outcome.Done);
            if (end.Chosen) {
                ASSERT_TRUE(Choose(*shown, QString::fromStdString(*end.Chosen)));
                QMetaObject::invokeMethod(shown, "accept");
            } else {
                QMetaObject::invokeMethod(shown, "reject");
            }
            WaitDone(outcome);
            EXPECT_EQ(outcome.Answer, end.Chosen);
        }
    }
}

TEST(FilePickerModelTest, OnlyAnAddressOfALocalFileGivesAPath) {
    const std::vector<std::pair<QUrl, std::optional<std::string>>> cases{
        {QUrl::fromLocalFile(QStringLiteral("/home/ana/.ssh/id_ed25519")), "/home/ana/.ssh/id_ed25519"},
        {QUrl(QStringLiteral("file:///srv/My%20Shop.ondrel.json")), "/srv/My Shop.ondrel.json"},
        {QUrl(QStringLiteral("https://files.example/shop.ondrel.json")), std::nullopt},
        {QUrl(QStringLiteral("content://com.example.files/42")), std::nullopt},
        {QUrl(), std::nullopt},
    };
    for (const auto& [file, path] : cases) {
        EXPECT_EQ(FilePickerModel::LocalPath(file), path) << file.toString().toStdString();
    }
}

TEST(FilePickerModelTest, TheFirstEndOfAPickHolds) {
    FilePickerModel model;
    int finished = 0;
    QObject::connect(&model, &FilePickerModel::finished, [&finished] { ++finished; });
    model.choose(QUrl::fromLocalFile(QStringLiteral("/srv/shop.ondrel.json")));
    model.cancel();
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(model.IsFinished());
    EXPECT_EQ(model.Answer(), "/srv/shop.ondrel.json");
}

TEST_F(OndrelWindowsTest, APickerEndsWithNothingWhenItsOwnerGoes) {
    auto owner = std::make_unique<QQuickWindow>();
    owner->resize(400, 300);
    owner->show();
    ownerToGive_ = owner.get();
    Outcome outcome;
    windows_.PickKeyFileAsync().then(Into<std::string>(outcome, [](const std::string& path) { return path; }));
    ASSERT_TRUE(ProcessEventsUntil([&owner] { return owner->findChild<QObject*>(QStringLiteral("FilePicker")); }));
    owner.reset();
    EXPECT_TRUE(ProcessEventsUntil([&outcome] { return outcome.Done; }));
    EXPECT_EQ(outcome.Answer, std::nullopt);
}

TEST_F(OndrelWindowsTest, OpeningAFileHandsItsLocalAddressToTheSystem) {
    bool done = false;
    windows_.OpenFileAsync("/tmp/status page.html").then([&done] { done = true; });
    EXPECT_TRUE(ProcessEventsUntil([&done] { return done; }));
    ASSERT_EQ(opened_.Urls.size(), 1U);
    EXPECT_EQ(opened_.Urls.front(), QUrl::fromLocalFile(QStringLiteral("/tmp/status page.html")));
}

}  // namespace
}  // namespace wrenhold::desktop

#include "OndrelWindowsTest.moc"
