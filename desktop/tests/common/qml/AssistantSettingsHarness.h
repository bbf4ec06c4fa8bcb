#pragma once

#include "assistant/AssistantSecrets.h"
#include "assistant/AssistantService.h"
#include "assistant/AssistantSettingsStore.h"
#include "assistant/IAssistantProvider.h"
#include "common/Dialogs/IDialogService.h"
#include "common/ViewModels/AssistantSettingsViewModel.h"
#include "core/io/FileIo.h"
#include "core/runtime/Runtime.h"
#include "support/MemorySecretStore.h"
#include "support/TempFolder.h"

// GCC 12 reports false null dereferences in Asio's executors once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#pragma GCC diagnostic pop

#include <QJSEngine>
#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wrenhold::testing {

// Assistant settings windows for the QML tests: models over an assistant service whose provider
// answers in the test process (two models listed, "model-tested" answering a test) once `hold` is
// off, whose keys live in memory, and whose forget question is answered as `confirmAnswer` says.
class AssistantSettingsHarness : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool confirmAnswer MEMBER confirmAnswer_)
    Q_PROPERTY(int questions READ questions)
    Q_PROPERTY(bool hold READ hold WRITE setHold)

public:
    // A new model over a settings folder and a key store of its own, without settings; a key, when
    // given, is saved for Anthropic.
    Q_INVOKABLE wrenhold::desktop::AssistantSettingsViewModel* open(const QString& key = {}) {
        auto session = std::make_unique<Session>();
        if (!key.isEmpty()) {
            session->Store->Set(assistant::AssistantSecrets::Key(assistant::AssistantProvider::Anthropic),
                                key.toStdString());
        }
        session->Service = std::make_unique<assistant::AssistantService>(
            std::make_shared<Provider>(held_), assistant::AssistantSettingsStore(session->Folder.Path() / "assistant.json"),
            assistant::AssistantSecrets(session->Store));
        session->Model = std::make_unique<desktop::AssistantSettingsViewModel>(*session->Service, runtime_, dialogs_);
        QJSEngine::setObjectOwnership(session->Model.get(), QJSEngine::CppOwnership);
        dialogs_.asked = 0;
        sessions_.push_back(std::move(session));
        return sessions_.back()->Model.get();
    }

    // The last model's saved key of the provider at the index, or an empty text.
    Q_INVOKABLE QString savedKey(int providerIndex) const {
        const std::optional<std::string> key = sessions_.back()->Store->Get(
            assistant::AssistantSecrets::Key(static_cast<assistant::AssistantProvider>(providerIndex)));
        return key ? QString::fromStdString(*key) : QString();
    }

    // The last model's assistant.json as it is on the disk; empty when it was not written.
    Q_INVOKABLE QString storedText() const {
        const std::filesystem::path file = sessions_.back()->Folder.Path() / "assistant.json";
        return std::filesystem::exists(file) ? QString::fromStdString(core::ReadFileBytes(file)) : QString();
    }

    [[nodiscard]] int questions() const noexcept { return dialogs_.asked; }
    [[nodiscard]] bool hold() const noexcept { return held_->load(); }
    void setHold(bool hold) { held_->store(hold); }

private:
    class Provider final : public assistant::IAssistantProvider {
    public:
        explicit Provider(std::shared_ptr<std::atomic<bool>> held) : held_(std::move(held)) {}

        boost::asio::awaitable<assistant::AssistantReply> AskAsync(assistant::AssistantSettings, std::string, std::string,
                                                                   std::vector<assistant::AssistantMessage>,
                                                                   std::vector<assistant::AssistantAction>,
                                                                   assistant::AssistantTextSink, core::CancelToken) override {
            co_await WhileHeldAsync();
            co_return assistant::AssistantReply{"OK", "model-tested", 1, 1, "end_turn", false, std::nullopt};
        }

        boost::asio::awaitable<std::vector<assistant::AssistantModel>> ListModelsAsync(assistant::AssistantSettings,
                                                                                       std::string,
                                                                                       core::CancelToken) override {
            co_await WhileHeldAsync();
            co_return std::vector<assistant::AssistantModel>{{"model-new", "New", std::nullopt},
                                                             {"model-old", "Old", std::nullopt}};
        }

    private:
        boost::asio::awaitable<void> WhileHeldAsync() const {
            boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor);
            while (held_->load()) {
                timer.expires_after(std::chrono::milliseconds(10));
                co_await timer.async_wait(boost::asio::use_awaitable);
            }
        }

        std::shared_ptr<std::atomic<bool>> held_;
    };

    class Dialogs final : public desktop::IDialogService {
    public:
        explicit Dialogs(const bool& answer) : answer_(answer) {}

        QCoro::Task<bool> ConfirmAsync(QString, QString) override {
            ++asked;
            co_return answer_;
        }

        int asked = 0;

    private:
        const bool& answer_;
    };

    // What one model works over; the model goes first.
    struct Session {
        TempFolder Folder;
        std::shared_ptr<MemorySecretStore> Store = std::make_shared<MemorySecretStore>();
        std::unique_ptr<assistant::AssistantService> Service;
        std::unique_ptr<desktop::AssistantSettingsViewModel> Model;
    };

    bool confirmAnswer_ = false;
    std::shared_ptr<std::atomic<bool>> held_ = std::make_shared<std::atomic<bool>>(false);
    core::Runtime runtime_;
    Dialogs dialogs_{confirmAnswer_};
    std::vector<std::unique_ptr<Session>> sessions_;
};

}  // namespace wrenhold::testing
