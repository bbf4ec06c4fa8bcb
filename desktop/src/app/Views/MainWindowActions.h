#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The generated meta-object code needs the whole types for the calls.
Q_MOC_INCLUDE("app/ViewModels/MainViewModel.h")
Q_MOC_INCLUDE(<QQuickWindow>)

class QQuickWindow;

namespace wrenhold::desktop {

class MainViewModel;

// What the main window's own handlers do beyond its layout: open the settings, about and help,
// and re-read the selected project on the window's timer. Each call returns at once; the window it
// opens is awaited on the event loop, and a failure goes to the program's crash handling. Made by
// the window's form, inside the window's QML engine.
class MainWindowActions : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    using QObject::QObject;

    // The settings window over a new settings model of the main model, modal over the owner.
    // Nothing without a model or an owner.
    Q_INVOKABLE void showSettings(QQuickWindow* owner, wrenhold::desktop::MainViewModel* model) const;
    // The about window for "Wrenhold Ondrel" with its note, modal over the owner.
    Q_INVOKABLE void showAbout(QQuickWindow* owner) const;
    // The product's help page, through the system's handler of web links.
    Q_INVOKABLE void showHelp() const;
    // The refresh timer's tick: re-reads the selected project and its store without asking for a
    // password, unless a command of the model is running (the tick is then skipped, not repeated).
    Q_INVOKABLE void refresh(wrenhold::desktop::MainViewModel* model) const;
};

}  // namespace wrenhold::desktop
