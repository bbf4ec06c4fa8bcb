#include "program/RunningProgram.h"

#include "app/Startup/App.h"
#include "app/Startup/Program.h"
#include "common/Diagnostics/GuardedApplication.h"
#include "qtsupport/EventLoop.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <stdexcept>

namespace wrenhold::testing {
namespace {

void Collect(QQuickItem& item, const QString& objectName, QList<QQuickItem*>& found) {
    const QList<QQuickItem*> children = item.childItems();
    for (QQuickItem* child : children) {
        if (child->objectName() == objectName) found.append(child);
        Collect(*child, objectName, found);
    }
}

}  // namespace

RunningProgram::RunningProgram() : application_(desktop::Program::BuildApp(argc_, argv_)) {}

RunningProgram::~RunningProgram() = default;

void RunningProgram::Start() {
    app_ = std::make_unique<desktop::App>(*application_);
    app_->OnFrameworkInitializationCompleted();
    QQuickWindow& window = Window();
    window.show();
    WaitFor([&] { return window.isExposed(); }, "the main window to show");
}

QQuickWindow& RunningProgram::Window() const {
    QQuickWindow* window = app_ ? app_->MainWindow() : nullptr;
    if (window == nullptr) throw std::logic_error("The program has no main window before Start.");
    return *window;
}

desktop::MainViewModel& RunningProgram::Model() const {
    desktop::MainViewModel* model = app_ ? app_->Model() : nullptr;
    if (model == nullptr) throw std::logic_error("The program has no main window's model before Start.");
    return *model;
}

QQmlApplicationEngine& RunningProgram::Engine() const {
    QQmlApplicationEngine* engine = app_ ? app_->Engine() : nullptr;
    if (engine == nullptr) throw std::logic_error("The program has no QML engine before Start.");
    return *engine;
}

desktop::OndrelServices& RunningProgram::Services() const {
    desktop::OndrelServices* services = app_ ? app_->Services() : nullptr;
    if (services == nullptr) throw std::logic_error("The program has no services hub before Start.");
    return *services;
}

QList<QQuickItem*> RunningProgram::Items(QQuickItem& under, const QString& objectName) {
    QList<QQuickItem*> found;
    Collect(under, objectName, found);
    return found;
}

QQuickItem& RunningProgram::Item(const QString& objectName) const {
    const QList<QQuickItem*> found = Items(*Window().contentItem(), objectName);
    if (found.size() != 1) {
        throw std::runtime_error("The main window has " + std::to_string(found.size()) + " items named \"" +
                                 objectName.toStdString() + "\" instead of one.");
    }
    return *found.front();
}

void RunningProgram::Click(QQuickItem& item) const {
    const QPointF centre = item.mapToScene(QPointF(item.width() / 2, item.height() / 2));
    QTest::mouseClick(&Window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

void RunningProgram::WaitFor(const std::function<bool()>& condition, const char* what,
                             std::chrono::milliseconds timeout) {
    if (!ProcessEventsUntil(condition, timeout)) {
        throw std::runtime_error(std::string("Gave up waiting for ") + what + ".");
    }
}

}  // namespace wrenhold::testing
