#pragma once

#include "app/Services/IOndrelWindows.h"
#include "common/ViewModels/ViewModelBase.h"
#include "engine/status/OndrelIncident.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <string>
#include <vector>

namespace wrenhold::desktop {

// The model of the incident window (IncidentWindow.qml), which opens a status incident or adds an
// update to an open one: the caller's heading and detail, whether a title is asked, the states
// offered with the one chosen at first, the problem Save found, whether the caller's save is
// running, and the note Save gives once the caller's save has written it.
class IncidentWindowModel : public ViewModelBase {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The incident window's model is made by the one who asks.")
    Q_PROPERTY(QString windowTitle READ WindowTitle CONSTANT)
    Q_PROPERTY(QString heading READ Heading CONSTANT)
    Q_PROPERTY(QString detail READ Detail CONSTANT)
    Q_PROPERTY(bool hasDetail READ HasDetail CONSTANT)
    Q_PROPERTY(bool asksTitle READ AsksTitle CONSTANT)
    Q_PROPERTY(QStringList states READ States CONSTANT)
    Q_PROPERTY(int firstState READ FirstState CONSTANT)
    Q_PROPERTY(int titleLimit READ TitleLimit CONSTANT)
    Q_PROPERTY(int noteLimit READ NoteLimit CONSTANT)
    Q_PROPERTY(QString problem READ Problem NOTIFY problemChanged)
    Q_PROPERTY(bool hasProblem READ HasProblem NOTIFY problemChanged)
    Q_PROPERTY(bool problemInTitle READ ProblemInTitle NOTIFY problemChanged)
    Q_PROPERTY(bool saving READ Saving NOTIFY savingChanged)

public:
    // `newIncident` asks for a title; `offerResolved` offers Resolved after the three open states.
    // A `state` that is not offered selects the first state. `save` writes the note Save makes.
    IncidentWindowModel(const std::string& heading, const std::string& detail, bool newIncident,
                        ondrel::IncidentState state, bool offerResolved, IOndrelWindows::IncidentSave save,
                        QObject* parent = nullptr);

    // "New incident" or "Add update".
    [[nodiscard]] QString WindowTitle() const;
    [[nodiscard]] QString Heading() const { return heading_; }
    [[nodiscard]] QString Detail() const { return detail_; }
    [[nodiscard]] bool HasDetail() const noexcept { return !detail_.isEmpty(); }
    [[nodiscard]] bool AsksTitle() const noexcept { return newIncident_; }
    // The words of the offered states, in their order.
    [[nodiscard]] QStringList States() const;
    [[nodiscard]] int FirstState() const noexcept { return firstState_; }
    [[nodiscard]] static int TitleLimit() noexcept { return static_cast<int>(ondrel::OndrelIncident::MaxTitle); }
    [[nodiscard]] static int NoteLimit() noexcept { return static_cast<int>(ondrel::IncidentUpdate::MaxNote); }
    [[nodiscard]] QString Problem() const { return problem_; }
    [[nodiscard]] bool HasProblem() const noexcept { return !problem_.isEmpty(); }
    // Whether the problem is the missing title, so the typing goes back to the title box; else to
    // the note box.
    [[nodiscard]] bool ProblemInTitle() const { return problem_ == QLatin1String(NoTitle); }
    // Whether the caller's save of the latest Save is running; Save does nothing meanwhile.
    [[nodiscard]] bool Saving() const noexcept { return saving_; }

    // The text cut to `limit` UTF-16 units without splitting a character, as a box that takes at
    // most that many keeps it.
    Q_INVOKABLE static QString cut(const QString& text, int limit);

    // Save with the boxes as typed (an update's title is not read) and the chosen position in the
    // states (below the first counts as the first, past the last as the last). A missing title, and
    // else a missing note, is the problem, and gives false; so does a Save while one is saving.
    // Otherwise starts the caller's save of the trimmed note and gives true: once it is written the
    // note becomes the answer and `saved` is raised; a sentence the save ends with, or its failure,
    // becomes the problem.
    Q_INVOKABLE bool accept(const QString& title, int state, const QString& note);

    // The note of a Save the caller's save wrote; none while the window was cancelled or is still open.
    [[nodiscard]] const std::optional<IncidentNote>& Answer() const noexcept { return answer_; }

signals:
    void problemChanged();
    void savingChanged();
    // The note is written: the window closes.
    void saved();

private:
    // Not awaited by anyone: the window may close, and the model go, before the save ends.
    QCoro::Task<> SaveAsync(IncidentNote note);

    static constexpr const char* NoTitle = "Give the incident a title.";
    static constexpr const char* NoNote = "Write what is happening.";

    QString heading_;
    QString detail_;
    bool newIncident_;
    std::vector<ondrel::IncidentState> offered_;
    int firstState_ = 0;
    IOndrelWindows::IncidentSave save_;
    QString problem_;
    bool saving_ = false;
    std::optional<IncidentNote> answer_;
};

}  // namespace wrenhold::desktop
