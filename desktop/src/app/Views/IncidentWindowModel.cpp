#include "app/Views/IncidentWindowModel.h"

#include "core/text/Text.h"

#include <algorithm>
#include <iterator>

namespace wrenhold::desktop {

IncidentWindowModel::IncidentWindowModel(const std::string& heading, const std::string& detail, bool newIncident,
                                         ondrel::IncidentState state, bool offerResolved, QObject* parent)
    : ViewModelBase(parent),
      heading_(QString::fromStdString(heading)),
      detail_(QString::fromStdString(detail)),
      newIncident_(newIncident),
      offered_{ondrel::IncidentState::Investigating, ondrel::IncidentState::Identified,
               ondrel::IncidentState::Monitoring} {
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
    answer_ = IncidentNote{
        .Title = newIncident_ ? std::optional<std::string>(trimmedTitle) : std::nullopt,
        .State = offered_[static_cast<std::size_t>(std::clamp(state, 0, last))],
        .Note = std::string(trimmedNote),
    };
    return true;
}

}  // namespace wrenhold::desktop
