#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace wrenhold::desktop {

// Asks the user a yes-or-no question before something that cannot be undone. "No" is the default
// and the cancel answer.
class IDialogService {
public:
    virtual ~IDialogService() = default;

    // Ends with true only when the user answered yes. Runs on the UI thread; the caller goes on
    // with other work while the question is open.
    virtual QCoro::Task<bool> ConfirmAsync(QString question, QString detail) = 0;

protected:
    IDialogService() = default;
    IDialogService(const IDialogService&) = default;
    IDialogService& operator=(const IDialogService&) = default;
};

}  // namespace wrenhold::desktop
