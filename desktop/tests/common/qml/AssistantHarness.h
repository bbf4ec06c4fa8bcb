#pragma once

#include "assistant/AssistantException.h"
#include "assistant/AssistantSecrets.h"
#include "assistant/AssistantService.h"
#include "assistant/AssistantSettingsStore.h"
#include "assistant/IAssistantProvider.h"
#include "common/ViewModels/AssistantMessageViewModel.h"
#include "common/ViewModels/AssistantViewModel.h"
#include "core/http/TestHttpServer.h"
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

#include <QBuffer>
#include <QCoreApplication>
#include <QDropEvent>
#include <QClipboard>
#include <QDir>
#include <QStandardPaths>
#include <QGuiApplication>
#include <QImage>
#include <QJSEngine>
#include <QMimeData>
#include <QObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <chrono>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace wrenhold::testing {

// A model provider inside the test process that answers each question with the next scripted
// answer, streamed piece by piece.
class ScriptedAssistantProvider final : public assistant::IAssistantProvider {
public:
    void Script(std::vector<std::string> pieces) {
        const std::lock_guard lock(mutex_);
        answers_.push_back({std::move(pieces), false});
    }
    // The next answer streams its pieces, then fails once Release is called.
    void ScriptFailure(std::vector<std::string> pieces) {
        const std::lock_guard lock(mutex_);
        released_ = false;
        answers_.push_back({std::move(pieces), true});
    }
    void Release() {
        const std::lock_guard lock(mutex_);
        released_ = true;
    }
    [[nodiscard]] int Asked() const {
        const std::lock_guard lock(mutex_);
        return asked_;
    }

    boost::asio::awaitable<assistant::AssistantReply> AskAsync(assistant::AssistantSettings, std::string, std::string,
                                                               std::vector<assistant::AssistantMessage>,
                                                               std::vector<assistant::AssistantAction>,
                                                               assistant::AssistantTextSink onText,
                                                               core::CancelToken) override {
        Scripted answer;
        {
            const std::lock_guard lock(mutex_);
            ++asked_;
            if (answers_.empty()) throw assistant::AssistantException("No answer is scripted.");
            answer = std::move(answers_.front());
            answers_.pop_front();
        }
        std::string text;
        for (const std::string& piece : answer.Pieces) {
            if (onText) co_await onText(piece);
            text += piece;
        }
        if (answer.Fails) {
            boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor);
            while (!IsReleased()) {
                timer.expires_after(std::chrono::milliseconds(10));
                co_await timer.async_wait(boost::asio::use_awaitable);
            }
            throw assistant::AssistantException("The provider failed.");
        }
        co_return assistant::AssistantReply{text, "model-1", 1, 1, "end_turn", false, std::nullopt};
    }

    boost::asio::awaitable<std::vector<assistant::AssistantModel>> ListModelsAsync(assistant::AssistantSettings,
                                                                                   std::string,
                                                                                   core::CancelToken) override {
        co_return std::vector<assistant::AssistantModel>{{"model-1", "Model one", std::nullopt}};
    }

private:
    struct Scripted {
        std::vector<std::string> Pieces;
        bool Fails = false;
    };

    [[nodiscard]] bool IsReleased() const {
        const std::lock_guard lock(mutex_);
        return released_;
    }

    mutable std::mutex mutex_;
    std::deque<Scripted> answers_;
    bool released_ = false;
    int asked_ = 0;
};

// Assistant panels for the QML tests: real chat models over the assistant service, whose provider
// is scripted, with settings and a key of their own; files, pictures and clipboard contents to
// attach; and a web server on loopback that counts what anything fetched from it.
class AssistantHarness : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString server READ server CONSTANT)
    Q_PROPERTY(int fetched READ fetched)
    Q_PROPERTY(int asked READ asked)

public:
    AssistantHarness()
        : web_([](core::http::testing::ServerExchange& exchange) -> boost::asio::awaitable<void> {
              co_await exchange.WriteAsync(core::http::testing::Answer(200, "OK", "not a picture"));
          }) {}

    // A new chat; with `setUp`, the settings and a key are saved first, so it can ask.
    Q_INVOKABLE wrenhold::desktop::AssistantViewModel* open(bool setUp) {
        const std::filesystem::path settingsFile = folder_.Path() / ("assistant-" + std::to_string(models_.size()) + ".json");
        auto secrets = std::make_shared<MemorySecretStore>();
        assistant::AssistantSettingsStore settings(settingsFile);
        if (setUp) {
            (void)settings.Save(assistant::AssistantSettings{assistant::AssistantProvider::Anthropic, std::nullopt,
                                                             "model-1"});
            secrets->Set(assistant::AssistantSecrets::Key(assistant::AssistantProvider::Anthropic), "sk-test");
        }
        auto service = std::make_shared<assistant::AssistantService>(provider_, std::move(settings),
                                                                           assistant::AssistantSecrets(secrets));
        models_.push_back(std::make_unique<desktop::AssistantViewModel>(
            runtime_, service, [] {
                assistant::AssistantContext context;
                context.Tool = "Wrenhold";
                return context;
            },
            [this](const QString& text) { copied_.push_back(text); }));
        QJSEngine::setObjectOwnership(models_.back().get(), QJSEngine::CppOwnership);
        return models_.back().get();
    }
    // Forgets a chat, as a host that goes away does.
    Q_INVOKABLE void close(wrenhold::desktop::AssistantViewModel* model) {
        std::erase_if(models_, [&](const auto& kept) { return kept.get() == model; });
    }

    // The next answer, in the pieces it streams in.
    Q_INVOKABLE void answer(const QStringList& pieces) {
        std::vector<std::string> script;
        for (const QString& piece : pieces) script.push_back(piece.toStdString());
        provider_->Script(std::move(script));
    }
    // The next answer streams its pieces, then waits until failAnswer() to fail.
    Q_INVOKABLE void answerThenFail(const QStringList& pieces) {
        std::vector<std::string> script;
        for (const QString& piece : pieces) script.push_back(piece.toStdString());
        provider_->ScriptFailure(std::move(script));
    }
    Q_INVOKABLE void failAnswer() { provider_->Release(); }
    [[nodiscard]] int asked() const { return provider_->Asked(); }
    // What the chats' copy buttons copied, in order.
    Q_INVOKABLE QStringList copied() const { return copied_; }

    // The address of a file in the harness's folder holding a small picture in the format (PNG, JPEG,
    // GIF), saved under the name.
    Q_INVOKABLE QUrl picture(const QString& name, const QString& format = QStringLiteral("PNG")) {
        return Write(name, Encoded(format.toLatin1().constData()));
    }
    // The address of a file of `size` bytes, or of a folder, under the name.
    Q_INVOKABLE QUrl file(const QString& name, int size) { return Write(name, QByteArray(size, 'x')); }
    Q_INVOKABLE QUrl folder(const QString& name) {
        const std::filesystem::path path = folder_.Path() / name.toStdString();
        std::filesystem::create_directories(path);
        return QUrl::fromLocalFile(QString::fromStdString(path.string()));
    }
    // The address of a JPEG photo of the size, under the name.
    Q_INVOKABLE QUrl photo(const QString& name, int width, int height) {
        QImage image(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG");
        return Write(name, bytes);
    }
    // The folders the image picker may start in: the pictures folder when there is one, then home.
    Q_INVOKABLE QList<QUrl> pictureFolders() const {
        QList<QUrl> folders;
        const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        if (!pictures.isEmpty() && QDir(pictures).exists()) folders.append(QUrl::fromLocalFile(pictures));
        folders.append(QUrl::fromLocalFile(QDir::homePath()));
        return folders;
    }
    // The process's working folder.
    Q_INVOKABLE QUrl workingFolder() const { return QUrl::fromLocalFile(QDir::currentPath()); }
    // A small picture's PNG bytes.
    Q_INVOKABLE QByteArray png() const { return Encoded("PNG"); }

    // What the clipboard holds: a bitmap; a list of files; text.
    Q_INVOKABLE void copyBitmap() {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::green);
        QGuiApplication::clipboard()->setImage(image);
    }
    Q_INVOKABLE void copyFiles(const QList<QUrl>& files) {
        auto data = std::make_unique<QMimeData>();
        data->setUrls(files);
        QGuiApplication::clipboard()->setMimeData(data.release());
    }
    Q_INVOKABLE void copyText(const QString& text) { QGuiApplication::clipboard()->setText(text); }

    // Drags data onto the middle of the item and drops it there, as another program's drag does:
    // "text/uri-list" as a list of addresses, any other format as bytes. Gives the action the drop
    // was taken with (Qt.IgnoreAction when it was refused).
    Q_INVOKABLE int drop(QQuickItem* target, const QVariantMap& formats) {
        QMimeData data;
        for (auto it = formats.begin(); it != formats.end(); ++it) {
            if (it.key() == QStringLiteral("text/uri-list")) {
                data.setUrls(QUrl::fromStringList(it.value().toStringList()));
            } else {
                data.setData(it.key(), it.value().toByteArray());
            }
        }
        QQuickWindow* window = target->window();
        const QPointF at = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &enter);
        if (!enter.isAccepted()) return Qt::IgnoreAction;
        QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &move);
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &dropped);
        return dropped.isAccepted() ? dropped.dropAction() : Qt::IgnoreAction;
    }

    [[nodiscard]] QString server() const { return QString::fromStdString(web_.Url("/")); }
    // Connections made to the server.
    [[nodiscard]] int fetched() const { return web_.Accepts(); }

private:
    static QByteArray Encoded(const char* format) {
        QImage image(12, 8, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return bytes;
    }
    QUrl Write(const QString& name, const QByteArray& bytes) {
        const std::filesystem::path path = folder_.Path() / name.toStdString();
        core::ReplaceFile(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        return QUrl::fromLocalFile(QString::fromStdString(path.string()));
    }

    TempFolder folder_;
    core::Runtime runtime_;
    std::shared_ptr<ScriptedAssistantProvider> provider_ = std::make_shared<ScriptedAssistantProvider>();
    core::http::testing::TestHttpServer web_;
    std::vector<std::unique_ptr<desktop::AssistantViewModel>> models_;
    QStringList copied_;
};

}  // namespace wrenhold::testing
