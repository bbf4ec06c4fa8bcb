#pragma once

#include "common/Commands/AsyncCommand.h"
#include "common/Settings/SettingsStore.h"
#include "common/ViewModels/AccountViewModel.h"
#include "common/ViewModels/AccountFakes.h"
#include "common/Views/UpdateLauncher.h"
#include "core/runtime/Runtime.h"
#include "qtsupport/TaskOutcome.h"
#include "support/TempFolder.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QJSEngine>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QWindow>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wrenhold::testing {

// Gives every photo request a small red picture, so that the account button has one to show.
class RedPhotoReader final : public core::profile::IProfilePhotoService {
public:
    explicit RedPhotoReader(std::string png) : png_(std::move(png)) {}

    boost::asio::awaitable<std::optional<std::string>> GetMyPhotoAsync(core::identity::ITokenCredential& /*credential*/,
                                                                       std::optional<std::string> /*tenantId*/,
                                                                       core::CancelToken /*token*/) override {
        co_return png_;
    }

private:
    std::string png_;
};

// Account models for the QML tests of the account menu, over a fake sign-in service, in the states
// the menu shows: signed out, signed in (with or without a photo and a tenant), through az login,
// and during a browser sign-in.
class AccountHarness : public QObject {
    Q_OBJECT
    Q_PROPERTY(wrenhold::desktop::UpdateLauncher* updates READ updates CONSTANT)

public:
    [[nodiscard]] desktop::UpdateLauncher* updates() { return &updates_; }

    Q_INVOKABLE wrenhold::desktop::AccountViewModel* signedOut() { return Open({}, std::nullopt, false); }

    Q_INVOKABLE wrenhold::desktop::AccountViewModel* signedIn(bool withPhoto, const QString& tenant) {
        std::optional<std::string> tenantId;
        if (!tenant.isEmpty()) tenantId = tenant.toStdString();
        return Open({.TenantId = tenantId},
                    core::signin::SignInAccount{.UserName = "jane.doe@example.com", .TenantId = tenantId}, withPhoto);
    }

    Q_INVOKABLE wrenhold::desktop::AccountViewModel* throughAzureCli() {
        return Open({.UseAzureCli = true}, std::nullopt, false);
    }

    // Starts a browser sign-in on the last model made, which waits at the browser until cancelled.
    Q_INVOKABLE bool startSignIn() {
        signIns_.back()->SignInDoor.Close();
        models_.back()->SignInCommand()->execute();
        return ProcessEventsUntil([this] { return signIns_.back()->SignInDoor.Waiting() == 1; });
    }

    // The titles of the application's visible windows.
    Q_INVOKABLE QStringList windowTitles() const {
        QStringList titles;
        for (const QWindow* window : QGuiApplication::topLevelWindows()) {
            if (window->isVisible()) titles.append(window->title());
        }
        return titles;
    }

    // Closes the visible windows with the title.
    Q_INVOKABLE void closeWindows(const QString& title) const {
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            if (window->isVisible() && window->title() == title) window->close();
        }
    }

private:
    desktop::AccountViewModel* Open(const desktop::DesktopSettings& settings,
                                    std::optional<core::signin::SignInAccount> account, bool withPhoto) {
        stores_.push_back(std::make_unique<desktop::SettingsStore>(
            folder_.Path() / ("desktop" + std::to_string(stores_.size()) + ".json")));
        stores_.back()->Save(settings);
        auto signIn = std::make_shared<desktop::testing::FakeSignInService>();
        signIn->Remember(account);
        signIns_.push_back(signIn);
        std::shared_ptr<core::profile::IProfilePhotoService> photos;
        if (withPhoto) photos = std::make_shared<RedPhotoReader>(RedPng());
        models_.push_back(std::make_unique<desktop::AccountViewModel>(runtime_, signIn, *stores_.back(), photos));
        desktop::AccountViewModel* model = models_.back().get();
        QJSEngine::setObjectOwnership(model, QJSEngine::CppOwnership);
        Await(model->RefreshAsync({}));
        if (withPhoto) ProcessEventsUntil([model] { return model->HasPhoto(); });
        return model;
    }

    static std::string RedPng() {
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes.toStdString();
    }

    core::Runtime runtime_;
    TempFolder folder_;
    desktop::UpdateLauncher updates_{runtime_};
    std::vector<std::unique_ptr<desktop::SettingsStore>> stores_;
    std::vector<std::shared_ptr<desktop::testing::FakeSignInService>> signIns_;
    std::vector<std::unique_ptr<desktop::AccountViewModel>> models_;
};

}  // namespace wrenhold::testing
