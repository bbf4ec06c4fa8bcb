#pragma once

#include "common/Views/AssistantDockWidth.h"
#include "core/io/FileIo.h"

#include <QGuiApplication>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWindow>

#include <filesystem>
#include <system_error>

namespace wrenhold::testing {

// The assistant dock's width file in the test program's data folder, for the QML tests of the dock:
// what a start finds there, and what a drag left there; and the windows on show.
class DockHarness : public QObject {
    Q_OBJECT

public:
    // Stores the text as the file's whole content, as an earlier run or the user may have left it.
    Q_INVOKABLE void store(const QString& text) const {
        const std::filesystem::path& file = desktop::AssistantDockWidth::File();
        std::filesystem::create_directories(file.parent_path());
        core::ReplaceFile(file, text.toStdString());
    }

    // Leaves no file, as on the first start.
    Q_INVOKABLE void forget() const {
        std::error_code ignored;
        std::filesystem::remove(desktop::AssistantDockWidth::File(), ignored);
    }

    // The file's content; undefined while there is no file.
    Q_INVOKABLE QVariant stored() const {
        const std::filesystem::path& file = desktop::AssistantDockWidth::File();
        if (!std::filesystem::exists(file)) return {};
        return QString::fromStdString(core::ReadFileBytes(file));
    }

    // The titles of the application's windows on show.
    Q_INVOKABLE QStringList shownTitles() const {
        QStringList titles;
        const QWindowList windows = QGuiApplication::topLevelWindows();
        for (const QWindow* window : windows) {
            if (window->isVisible()) titles.append(window->title());
        }
        return titles;
    }
};

}  // namespace wrenhold::testing
