#pragma once

#include "app/ViewModels/DetailRowViewModel.h"
#include "app/ViewModels/StateItemViewModel.h"
#include "engine/status/OndrelIncident.h"

#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <vector>

namespace wrenhold::desktop {

// One status incident on the monitor page: its title and state, what it covers and since when, and
// its notes in the incident's order. Coloured down while investigating, fine once resolved, warning
// in between.
class IncidentRowViewModel : public StateItemViewModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("An incident row comes from the monitor page.")
    Q_PROPERTY(QString title READ Title CONSTANT)
    Q_PROPERTY(QString stateWord READ StateWord CONSTANT)
    Q_PROPERTY(QString about READ About CONSTANT)
    Q_PROPERTY(QVariantList notes READ NoteList CONSTANT)

public:
    IncidentRowViewModel(ondrel::OndrelIncident incident, std::chrono::system_clock::time_point now,
                         QObject* parent = nullptr);

    [[nodiscard]] const ondrel::OndrelIncident& Incident() const noexcept { return incident_; }
    [[nodiscard]] QString Title() const { return QString::fromStdString(incident_.Title); }
    [[nodiscard]] QString StateWord() const;
    // "About the Web group, open 3 hours", "About everything, resolved <local time>".
    [[nodiscard]] QString About() const { return about_; }
    // One row per update: its local time, and its state, note and author in words.
    [[nodiscard]] const std::vector<DetailRowViewModel>& Notes() const noexcept { return notes_; }
    [[nodiscard]] QVariantList NoteList() const { return DetailRowViewModel::ToList(notes_); }

private:
    ondrel::OndrelIncident incident_;
    QString about_;
    std::vector<DetailRowViewModel> notes_;
};

}  // namespace wrenhold::desktop
