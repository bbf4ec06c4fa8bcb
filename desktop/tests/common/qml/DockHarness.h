#pragma once

#include "assistant/AssistantSecrets.h"
#include "assistant/AssistantService.h"
#include "assistant/AssistantSettingsStore.h"
#include "common/ViewModels/AssistantMessageViewModel.h"
#include "common/ViewModels/AssistantViewModel.h"
#include "common/Views/AssistantDockWidth.h"
#include "core/io/FileIo.h"
#include "core/runtime/Runtime.h"
#include "support/MemorySecretStore.h"
#include "support/TempFolder.h"

#include <QGuiApplication>
#include <QJSEngine>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWindow>

#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

namespace wrenhold::testing {

// The assistant dock's width file in the test program's data folder, for the QML tests of the dock:
// what a start finds there, and what a drag left there; chat models for the dock to hand on, over an
// assistant that is not set up; and the windows on show.
class DockHarness : public QObject {
    Q_OBJECT

public:
    // A new chat model, kept until the program ends.
    Q_INVOKABLE wrenhold::desktop::AssistantViewModel* newAssistant() {
        models_.push_back(std::make_unique<desktop::AssistantViewModel>(runtime_, service_, [] {
            assistant::AssistantContext context;
            context.Tool = "Wrenhold";
            return context;
        }));
        QJSEngine::setObjectOwnership(models_.back().get(), QJSEngine::CppOwnership);
        return models_.back().get();
    }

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

private:
    TempFolder folder_;
    core::Runtime runtime_;
    std::shared_ptr<assistant::AssistantService> service_ = std::make_shared<assistant::AssistantService>(
        nullptr, assistant::AssistantSettingsStore(folder_.Path() / "assistant.json"),
        assistant::AssistantSecrets(std::make_shared<MemorySecretStore>()));
    std::vector<std::unique_ptr<desktop::AssistantViewModel>> models_;
};

}  // namespace wrenhold::testing
