#pragma once

#include "common/ViewModels/ViewModelBase.h"
#include "core/runtime/CancelToken.h"
#include "core/updates/UpdateClient.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace wrenhold::core {
class Runtime;
}  // namespace wrenhold::core

namespace wrenhold::desktop {

// The update window's model: one check of the update feed, worded as one sentence, and whether
// the maker's download page is worth opening. UI thread only; the check runs on the runtime.
class UpdateViewModel : public ViewModelBase {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The update model is made by the window that checks for updates.")
    Q_PROPERTY(QString text READ Text NOTIFY textChanged)
    Q_PROPERTY(bool isBusy READ IsBusy NOTIFY isBusyChanged)
    Q_PROPERTY(bool canDownload READ CanDownload NOTIFY canDownloadChanged)
    Q_PROPERTY(QString downloadPage READ DownloadPage CONSTANT)

public:
    // The runtime outlives the model; `text` is shown until a check has answered.
    UpdateViewModel(core::Runtime& runtime, core::updates::UpdateClient client, QString text,
                    QObject* parent = nullptr);

    [[nodiscard]] QString Text() const { return text_; }
    [[nodiscard]] bool IsBusy() const noexcept { return isBusy_; }
    [[nodiscard]] bool CanDownload() const noexcept { return canDownload_; }
    [[nodiscard]] static QString DownloadPage();

    // Runs one check and shows its answer. A failure, the token's cancellation among them, reaches
    // the caller and leaves the text as it was; IsBusy is cleared in every case.
    QCoro::Task<> CheckAsync(core::CancelToken token);

    // The one sentence that tells the answer.
    [[nodiscard]] static QString TextOf(const core::updates::UpdateCheckResult& result);

    // The starting text of a check: "Checking ", the host of the client's feed and "...".
    [[nodiscard]] static QString CheckingText(const core::updates::UpdateClient& client);

signals:
    void textChanged();
    void isBusyChanged();
    void canDownloadChanged();

private:
    core::Runtime& runtime_;
    // Shared with a check in flight, which may outlive the model once its window has cancelled it.
    std::shared_ptr<const core::updates::UpdateClient> client_;
    QString text_;
    bool isBusy_ = false;
    bool canDownload_ = false;
};

}  // namespace wrenhold::desktop
