#pragma once

#include "app/Services/DialogRecords.h"
#include "common/ViewModels/ViewModelBase.h"
#include "engine/status/OndrelIncident.h"

#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <string>
#include <vector>

namespace wrenhold::desktop {

// The model of the incident window (IncidentWindow.qml), which opens a status incident or adds an
// update to an open one: the caller's heading and detail, whether a title is asked, the states
// offered with the one chosen at first, the problem Save found, and the note Save gives.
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

public:
    // `newIncident` asks for a title; `offerResolved` offers Resolved after the three open states.
    // A `state` that is not offered selects the first state.
    IncidentWindowModel(const std::string& heading, const std::string& detail, bool newIncident,
                        ondrel::IncidentState state, bool offerResolved, QObject* parent = nullptr);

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

    // The text cut to `limit` UTF-16 units without splitting a character, as a box that takes at
    // most that many keeps it.
    Q_INVOKABLE static QString cut(const QString& text, int limit);

    // Save with the boxes as typed (an update's title is not read) and the chosen position in the
    // states (below the first counts as the first, past the last as the last). A missing title, and
    // else a missing note, is the problem, and gives false; otherwise keeps the trimmed answer and
    // gives true.
    Q_INVOKABLE bool accept(const QString& title, int state, const QString& note);

    // The answer of an accepted Save; none while the window was cancelled or is still open.
    [[nodiscard]] const std::optional<IncidentNote>& Answer() const noexcept { return answer_; }

signals:
    void problemChanged();

private:
    static constexpr const char* NoTitle = "Give the incident a title.";
    static constexpr const char* NoNote = "Write what is happening.";


    QString heading_;
    QString detail_;
    bool newIncident_;
    std::vector<ondrel::IncidentState> offered_;
    int firstState_ = 0;
    QString problem_;
    std::optional<IncidentNote> answer_;
};

}  // namespace wrenhold::desktop
