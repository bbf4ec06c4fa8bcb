// The Qt thread's cost of showing an attached picture's thumbnail (96 by 64, cropped to fill), as
// the assistant panel shows it three times: in the composer, in the sent question, and again when
// scrolling brings the question back. Three pictures: a 2560 by 1440 screenshot (PNG), a 3000 by
// 2000 photo (JPEG) and a JPEG of about 4 MB.
//
// Like with like, in one offscreen window beside the program's main window, each showing measured
// the same way: the longest gap between two turns of the Qt thread's loop (FrameGapProbe) from the
// moment the thumbnail's item is made until a frame shows the picture.
// - before: the item the panel used to make, an Image whose source is ImageBytes.source of the
//   bytes (the picture decoded whole, encoded as PNG and base64, and decoded again, on the Qt thread,
//   at every showing);
// - after: the panel's AssistantThumbnail over one AssistantImageViewModel, which decodes the
//   thumbnail once, off the Qt thread, at its own size; the first showing includes making the image.
//
// Prints min / median / max over the rounds. Built with the project, run by hand:
//   build/desktop/tests/bench/assistant_thumbnail_bench [--rounds N]
#include "bench/BenchFigures.h"
#include "bench/FrameGapProbe.h"
#include "common/ViewModels/AssistantImageViewModel.h"
#include "common/Views/ImageBytes.h"
#include "program/ProgramEnvironment.h"
#include "program/RunningProgram.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QtQml/QQmlExtensionPlugin>
#include <fmt/format.h>

#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

Q_IMPORT_QML_PLUGIN(Wrenhold_DesktopPlugin)
Q_IMPORT_QML_PLUGIN(Wrenhold_CommonPlugin)

namespace {

using namespace wrenhold;
using namespace wrenhold::testing;

struct Picture {
    std::string Name;
    QByteArray Bytes;
};

QByteArray Encoded(const QImage& image, const char* format, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format, quality)) throw std::runtime_error("A picture could not be encoded.");
    return bytes;
}

// A screen: panels, lines of "text" and a gradient, which PNG compresses as it does a screenshot.
QImage Screen(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor(32, 40, 60));
    gradient.setColorAt(1, QColor(90, 110, 140));
    painter.fillRect(image.rect(), gradient);
    QRandomGenerator random(7);
    for (int panel = 0; panel < 40; ++panel) {
        const QRect box(random.bounded(width), random.bounded(height), 200 + random.bounded(600), 100 + random.bounded(400));
        painter.fillRect(box, QColor::fromRgb(random.generate()));
        for (int line = box.top() + 8; line < box.bottom(); line += 18) {
            painter.fillRect(box.left() + 8, line, random.bounded(box.width()), 10, QColor::fromRgb(random.generate()));
        }
    }
    return image;
}

// A photo: smooth colour with grain, which JPEG keeps at about the size of a camera's.
QImage Photo(int width, int height, int grain) {
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(11);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int noise = static_cast<int>(random.bounded(grain + 1)) - grain / 2;
            row[x] = qRgb(qBound(0, x * 255 / width + noise, 255), qBound(0, y * 255 / height + noise, 255),
                          qBound(0, (x + y) * 255 / (width + height) + noise, 255));
        }
    }
    return image;
}

std::vector<Picture> Pictures() {
    return {{"screenshot 2560x1440 PNG", Encoded(Screen(2560, 1440), "PNG", -1)},
            {"photo 3000x2000 JPEG", Encoded(Photo(3000, 2000, 24), "JPEG", 90)},
            {"large JPEG", Encoded(Photo(3000, 2000, 160), "JPEG", 95)}};
}

// Processes events until the condition holds; a minute at most.
void WaitFor(const std::function<bool()>& condition, const char* what) {
    RunningProgram::WaitFor(condition, what, std::chrono::minutes(1));
}

class Stage {
public:
    explicit Stage(QQmlApplicationEngine& engine)
        : window_(&engine), before_(&engine), after_(&engine) {
        window_.setData("import QtQuick\nWindow { width: 300; height: 200; visible: true }\n",
                        QUrl(QStringLiteral("qrc:/bench/ThumbnailWindow.qml")));
        stage_.reset(qobject_cast<QQuickWindow*>(window_.create()));
        if (!stage_) throw std::runtime_error("The window could not be made: " + window_.errorString().toStdString());
        before_.setData("import QtQuick\nimport Wrenhold.Common\n"
                        "Image { property var bytes; width: 96; height: 64; fillMode: Image.PreserveAspectCrop;\n"
                        "  asynchronous: false; cache: false; source: ImageBytes.source(bytes) }\n",
                        QUrl(QStringLiteral("qrc:/bench/ThumbnailBefore.qml")));
        after_.setData("import QtQuick\nimport Wrenhold.Common\nAssistantThumbnail { }\n",
                       QUrl(QStringLiteral("qrc:/bench/ThumbnailAfter.qml")));
        WaitFor([&] { return stage_->isExposed(); }, "the window to show");
    }

    // The longest loop gap, in ms, from making the item until a frame shows its picture.
    double Show(QQmlComponent& component, const QVariantMap& properties, const std::function<bool(QQuickItem&)>& shown) {
        FrameGapProbe probe(*stage_);
        bool drawn = false;
        const QMetaObject::Connection frames =
            QObject::connect(stage_.get(), &QQuickWindow::frameSwapped, [&] { drawn = true; });
        probe.Start();
        std::unique_ptr<QQuickItem> item(qobject_cast<QQuickItem*>(component.createWithInitialProperties(properties)));
        if (!item) throw std::runtime_error("The thumbnail could not be made: " + component.errorString().toStdString());
        item->setParentItem(stage_->contentItem());
        WaitFor([&] { return shown(*item); }, "the picture to be there");
        drawn = false;
        stage_->update();
        WaitFor([&] { return drawn; }, "a frame with the picture");
        probe.Stop();
        QObject::disconnect(frames);
        return probe.LongestTickGap().count();
    }

    double ShowBefore(const QByteArray& bytes) {
        return Show(before_, {{QStringLiteral("bytes"), bytes}},
                    [](QQuickItem& item) { return item.property("status").toInt() == 1; });  // Image.Ready
    }

    double ShowAfter(desktop::AssistantImageViewModel& image) {
        return Show(after_, {{QStringLiteral("image"), QVariant::fromValue(&image)}}, [](QQuickItem& item) {
            auto* picture = item.findChild<QQuickItem*>(QStringLiteral("Picture"));
            return picture != nullptr && !picture->property("shownSize").toSize().isEmpty();
        });
    }

private:
    QQmlComponent window_;
    QQmlComponent before_;
    QQmlComponent after_;
    std::unique_ptr<QQuickWindow> stage_;
};

struct Round {
    double Before = 0;
    double AfterFirst = 0;
    double AfterAgain = 0;
};

int Run(int rounds) {
    ProgramEnvironment environment;
    RunningProgram program;
    program.Start();
    Stage stage(program.Engine());
    for (const Picture& picture : Pictures()) {
        std::vector<Round> measured;
        for (int round = 0; round < rounds; ++round) {
            Round r;
            // Three showings each way: the composer, the sent question, scrolled back to.
            for (int showing = 0; showing < 3; ++showing) r.Before = std::max(r.Before, stage.ShowBefore(picture.Bytes));
            desktop::AssistantImageViewModel image({"image/png", ""}, picture.Bytes);
            r.AfterFirst = stage.ShowAfter(image);
            for (int showing = 1; showing < 3; ++showing) r.AfterAgain = std::max(r.AfterAgain, stage.ShowAfter(image));
            measured.push_back(r);
        }
        std::printf("\n%s (%lld KB), %d rounds; longest Qt-thread stall per showing, min / median / max in ms:\n",
                    picture.Name.c_str(), static_cast<long long>(picture.Bytes.size() / 1024), rounds);
        const auto line = [&](const char* what, double (*of)(const Round&)) {
            const Spread spread = SpreadOf(measured, of);
            std::printf("  %-46s %8.1f / %8.1f / %8.1f\n", what, spread.Min, spread.Median, spread.Max);
        };
        line("before: decoded on the Qt thread, each showing", [](const Round& r) { return r.Before; });
        line("after: first showing (the image made)", [](const Round& r) { return r.AfterFirst; });
        line("after: later showings", [](const Round& r) { return r.AfterAgain; });
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        int rounds = 5;
        for (int i = 1; i < argc; ++i) {
            const std::string_view name = argv[i];
            if (name != "--rounds" || i + 1 >= argc) throw std::invalid_argument("Use --rounds N.");
            rounds = PositiveNumber(argv[++i], "The number of rounds");
        }
        return Run(rounds);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "assistant_thumbnail_bench: %s\n", failure.what());
        return 1;
    }
}
