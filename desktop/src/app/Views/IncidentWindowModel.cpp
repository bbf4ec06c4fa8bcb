#include "app/Views/IncidentWindowModel.h"

#include "common/Errors/ErrorText.h"
#include "core/text/Text.h"

#include <QPointer>

#include <algorithm>
#include <exception>
#include <iterator>
#include <utility>

namespace wrenhold::desktop {

IncidentWindowModel::IncidentWindowModel(const std::string& heading, const std::string& detail, bool newIncident,
                                         ondrel::IncidentState state, bool offerResolved,
                                         IOndrelWindows::IncidentSave save, QObject* parent)
    : ViewModelBase(parent),
      heading_(QString::fromStdString(heading)),
      detail_(QString::fromStdString(detail)),
      newIncident_(newIncident),
      offered_{ondrel::IncidentState::Investigating, ondrel::IncidentState::Identified,
               ondrel::IncidentState::Monitoring},
      save_(std::move(save)) {
    if (offerResolved) offered_.push_back(ondrel::IncidentState::Resolved);
    const auto found = std::find(offered_.begin(), offered_.end(), state);
    firstState_ = found == offered_.end() ? 0 : static_cast<int>(std::distance(offered_.begin(), found));
}

QString IncidentWindowModel::WindowTitle() const {
    return newIncident_ ? QStringLiteral("New incident") : QStringLiteral("Add update");
}

QStringList IncidentWindowModel::States() const {
    QStringList words;
    for (const ondrel::IncidentState state : offered_) {
        const std::string_view word = ondrel::OndrelIncident::Words(state);
        words.append(QString::fromUtf8(word.data(), static_cast<qsizetype>(word.size())));
    }
    return words;
}

QString IncidentWindowModel::cut(const QString& text, int limit) {
    if (limit < 0 || text.size() <= limit) return text;
    return QString::fromStdString(std::string(text::CutUtf16(text.toStdString(), static_cast<std::size_t>(limit))));
}

bool IncidentWindowModel::accept(const QString& title, int state, const QString& note) {
    if (saving_) return false;
    const std::string typedTitle = title.toStdString();
    const std::string typedNote = note.toStdString();
    const std::string_view trimmedTitle = text::Trim(typedTitle);
    const std::string_view trimmedNote = text::Trim(typedNote);
    if (newIncident_ && trimmedTitle.empty()) {
        SetProperty(problem_, QString::fromUtf8(NoTitle), &IncidentWindowModel::problemChanged);
        return false;
    }
    if (trimmedNote.empty()) {
        SetProperty(problem_, QString::fromUtf8(NoNote), &IncidentWindowModel::problemChanged);
        return false;
    }
    const auto last = static_cast<int>(offered_.size()) - 1;
    static_cast<void>(SaveAsync(IncidentNote{
        .Title = newIncident_ ? std::optional<std::string>(trimmedTitle) : std::nullopt,
        .State = offered_[static_cast<std::size_t>(std::clamp(state, 0, last))],
        .Note = std::string(trimmedNote),
    }));
    return true;
}

QCoro::Task<> IncidentWindowModel::SaveAsync(IncidentNote note) {
    const QPointer<IncidentWindowModel> self(this);
    SetProperty(saving_, true, &IncidentWindowModel::savingChanged);
    std::optional<std::string> problem;
    try {
        problem = co_await save_(note);
    } catch (const std::exception& failure) {
        // No failure may leave the window's key or click handler that started the save.
        problem = ErrorText::Short(failure);
    }
    // The window was closed while the save ran; the caller tells what became of it.
    if (!self) co_return;
    SetProperty(saving_, false, &IncidentWindowModel::savingChanged);
    if (problem) {
        SetProperty(problem_, QString::fromStdString(*problem), &IncidentWindowModel::problemChanged);
        co_return;
    }
    answer_ = std::move(note);
    emit saved();
}

}  // namespace wrenhold::desktop
