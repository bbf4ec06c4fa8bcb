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
#include <QStringList>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace wrenhold::testing {

// Assistant settings windows for the QML tests: models over an assistant service whose provider
// answers in the test process (two models listed unless `listed` names others, "model-tested"
// answering a test) once `hold` is off, whose keys live in memory, and whose forget question is
// answered as `confirmAnswer` says.
class AssistantSettingsHarness : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool confirmAnswer MEMBER confirmAnswer_)
    Q_PROPERTY(int questions READ questions)
    Q_PROPERTY(bool hold READ hold WRITE setHold)
    Q_PROPERTY(QStringList listed READ listed WRITE setListed)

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
            std::make_shared<Provider>(held_, listed_), assistant::AssistantSettingsStore(session->Folder.Path() / "assistant.json"),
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
    [[nodiscard]] QStringList listed() const { return listed_->Ids(); }
    void setListed(const QStringList& ids) { listed_->Set(ids); }

private:
    // The model ids the provider lists; read on the runtime's threads, set on the Qt thread.
    class Listed {
    public:
        [[nodiscard]] QStringList Ids() const {
            const std::lock_guard lock(mutex_);
            return ids_;
        }
        void Set(QStringList ids) {
            const std::lock_guard lock(mutex_);
            ids_ = std::move(ids);
        }

    private:
        mutable std::mutex mutex_;
        QStringList ids_{QStringLiteral("model-new"), QStringLiteral("model-old")};
    };

    class Provider final : public assistant::IAssistantProvider {
    public:
        Provider(std::shared_ptr<std::atomic<bool>> held, std::shared_ptr<const Listed> listed)
            : held_(std::move(held)), listed_(std::move(listed)) {}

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
            std::vector<assistant::AssistantModel> models;
            for (const QString& id : listed_->Ids()) models.push_back({id.toStdString(), "Listed", std::nullopt});
            co_return models;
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
        std::shared_ptr<const Listed> listed_;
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
    std::shared_ptr<Listed> listed_ = std::make_shared<Listed>();
    core::Runtime runtime_;
    Dialogs dialogs_{confirmAnswer_};
    std::vector<std::unique_ptr<Session>> sessions_;
};

}  // namespace wrenhold::testing
