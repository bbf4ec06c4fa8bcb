#include "app/Startup/FirstFrameNote.h"

#include "qtsupport/EventLoop.h"

#include <QByteArray>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace wrenhold::desktop {
namespace {

using wrenhold::testing::ProcessEventsUntil;

struct CloseFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

std::string Contents(std::FILE* file) {
    std::fflush(file);
    std::rewind(file);
    std::string text;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) text.push_back(static_cast<char>(c));
    return text;
}

TEST(FirstFrameNoteTest, WritesOneLineAtTheFirstFrameAndNoneAtTheNext) {
    const std::unique_ptr<std::FILE, CloseFile> out(std::tmpfile());
    ASSERT_NE(out, nullptr);
    QQuickWindow window;
    window.resize(120, 80);
    std::atomic<int> frames = 0;
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&frames] { ++frames; }, Qt::DirectConnection);

    FirstFrameNote::Attach(window, out.get());
    EXPECT_EQ(Contents(out.get()), "");

    window.show();
    ASSERT_TRUE(ProcessEventsUntil([&] { return frames >= 1; }));
    EXPECT_EQ(Contents(out.get()), "first frame\n");

    window.setColor(Qt::darkRed);
    window.update();
    ASSERT_TRUE(ProcessEventsUntil([&] { return frames >= 2; }));
    EXPECT_EQ(Contents(out.get()), "first frame\n");
}

// Sets the variable (or removes it) for one test and puts back what was there.
class NoteVariable {
public:
    explicit NoteVariable(const std::optional<QByteArray>& value)
        : saved_(qEnvironmentVariableIsSet(Name) ? std::optional(qgetenv(Name)) : std::nullopt) {
        Set(value);
    }
    NoteVariable(const NoteVariable&) = delete;
    NoteVariable& operator=(const NoteVariable&) = delete;
    ~NoteVariable() { Set(saved_); }

private:
    static constexpr const char* Name = "WRENHOLD_FIRST_FRAME_NOTE";
    static void Set(const std::optional<QByteArray>& value) {
        if (value) {
            qputenv(Name, *value);
        } else {
            qunsetenv(Name);
        }
    }
    std::optional<QByteArray> saved_;
};

TEST(FirstFrameNoteTest, IsAskedForOnlyByAVariableWithAValue) {
    const struct {
        const char* Name;
        std::optional<QByteArray> Value;
        bool Asked;
    } cases[] = {
        {"not set", std::nullopt, false},
        {"empty", QByteArray(""), false},
        {"set", QByteArray("1"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const NoteVariable variable(c.Value);
        EXPECT_EQ(FirstFrameNote::Asked(), c.Asked);
    }
}

}  // namespace
}  // namespace wrenhold::desktop
