#pragma once

#include "app/Services/DialogRecords.h"
#include "common/Errors/ErrorText.h"
#include "common/ViewModels/ViewModelBase.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <exception>
#include <functional>
#include <optional>
#include <string>

namespace wrenhold::desktop {

// What the dialogs share that hand their fields to a validator the caller gives: OK calls the
// validator, keeps the value it makes as the dialog's answer, or shows its problem in the dialog's
// problem line and keeps the dialog open.
class CheckedWindowModel : public ViewModelBase {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString problem READ Problem NOTIFY problemChanged)
    Q_PROPERTY(bool hasProblem READ HasProblem NOTIFY hasProblemChanged)

public:
    // The latest refusal's problem; it stays until the dialog closes.
    [[nodiscard]] QString Problem() const { return problem_; }
    // Whether OK was refused at least once, so that the problem line shows.
    [[nodiscard]] bool HasProblem() const noexcept { return hasProblem_; }

signals:
    void problemChanged();
    void hasProblemChanged();

protected:
    // `fallback` is shown when a refusal comes without a problem of its own.
    CheckedWindowModel(QString fallback, QObject* parent);

    // Gives the fields to the validator. Keeps its value in `answer` and gives true; otherwise shows
    // its problem and gives false. Without a validator every OK is refused with the fallback. The
    // validator's own failure is refused with its message, for no failure may leave the window's
    // key or click handler.
    template <class T, class Fields>
    bool Check(const std::function<FieldsCheck<T>(const Fields&)>& validator, const Fields& fields,
               std::optional<T>& answer) {
        std::optional<std::string> problem;
        try {
            if (validator) {
                FieldsCheck<T> check = validator(fields);
                if (check.Value()) {
                    answer = *check.Value();
                    return true;
                }
                problem = check.Problem();
            }
        } catch (const std::exception& failure) {
            problem = ErrorText::Short(failure);
        }
        Refuse(problem);
        return false;
    }

private:
    void Refuse(const std::optional<std::string>& problem);

    QString fallback_;
    QString problem_;
    bool hasProblem_ = false;
};

}  // namespace wrenhold::desktop
