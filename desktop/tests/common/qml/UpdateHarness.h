#pragma once

#include "common/ViewModels/UpdateViewModel.h"
#include "core/http/HttpClient.h"
#include "core/http/TimedHttpClient.h"
#include "core/runtime/Runtime.h"

#include "core/http/CannedServer.h"
#include "qtsupport/TaskOutcome.h"

#include <QJSEngine>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <vector>

namespace wrenhold::testing {

// Update models for the QML tests, each checking a loopback feed that gives the answer asked for.
class UpdateHarness : public QObject {
    Q_OBJECT

public:
    // A new model for the running version whose check of a feed answering the body has started.
    Q_INVOKABLE wrenhold::desktop::UpdateViewModel* open(const QString& feedBody, const QString& running) {
        feed_.Answer(200, "OK", feedBody.toStdString());
        core::updates::UpdateClient client(core::http::TimedHttpClient(http_, std::chrono::seconds(10)),
                                           feed_.Url("/version.json"), running.toStdString());
        QString checking = desktop::UpdateViewModel::CheckingText(client);
        models_.push_back(
            std::make_unique<desktop::UpdateViewModel>(runtime_, std::move(client), std::move(checking)));
        desktop::UpdateViewModel* model = models_.back().get();
        QJSEngine::setObjectOwnership(model, QJSEngine::CppOwnership);
        checks_.push_back(Start(model->CheckAsync({})));
        return model;
    }

    // The loopback feed, for the update windows that the forms open themselves.
    [[nodiscard]] Q_INVOKABLE QString feedUrl() const { return QString::fromStdString(feed_.Url("/version.json")); }

private:
    core::Runtime runtime_;
    core::http::testing::CannedServer feed_;
    std::shared_ptr<core::http::HttpClient> http_ = std::make_shared<core::http::HttpClient>();
    std::vector<std::unique_ptr<desktop::UpdateViewModel>> models_;
    std::vector<std::shared_ptr<Outcome<void>>> checks_;
};

}  // namespace wrenhold::testing
