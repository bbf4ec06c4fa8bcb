#include "app/ViewModels/ProjectItemViewModel.h"

#include "common/ViewModels/AnnouncedChange.h"
#include "core/text/IgnoreCaseSet.h"
#include "monitor/HealthRules.h"

#include <filesystem>

namespace wrenhold::desktop {
namespace {

// " in 2 groups": the distinct groups the monitors name, ignoring case; nothing without any.
std::string GroupWords(const ondrel::OndrelProject& project) {
    text::IgnoreCaseSet groups;
    std::int32_t count = 0;
    for (const ondrel::OndrelMonitor& monitor : project.Monitors) {
        if (monitor.Group && groups.Add(*monitor.Group)) ++count;
    }
    return count == 0 ? std::string() : " in " + monitor::HealthRules::Plural(count, "group");
}

}  // namespace

ProjectItemViewModel::ProjectItemViewModel(QString path, QObject* parent)
    : ViewModelBase(parent), path_(std::move(path)) {}

void ProjectItemViewModel::SetProject(std::optional<ondrel::OndrelProject> project) {
    if (project == project_) return;
    ChangeAnnounced(*this, {QStringLiteral("project"), QStringLiteral("name"), QStringLiteral("description")}, [&] {
        project_ = std::move(project);
        emit nameChanged();
        emit descriptionChanged();
    });
}

void ProjectItemViewModel::SetError(const QString& error) {
    if (error == error_ && error.isNull() == error_.isNull()) return;
    ChangeAnnounced(*this, {QStringLiteral("error"), QStringLiteral("description"), QStringLiteral("hasError")}, [&] {
        error_ = error;
        emit errorChanged();
        emit descriptionChanged();
    });
}

QString ProjectItemViewModel::Name() const {
    if (project_ && !project_->Name.empty()) return QString::fromStdString(project_->Name);
    return QString::fromStdString(ondrel::OndrelProject::DefaultName(path_.toStdString()));
}

QString ProjectItemViewModel::Description() const {
    if (HasError()) return error_;
    if (!project_) return QString::fromStdString(std::filesystem::path(path_.toStdString()).filename().string());
    std::string words = monitor::HealthRules::Plural(static_cast<std::int32_t>(project_->Monitors.size()), "monitor");
    words += GroupWords(*project_);
    if (project_->Store) words += ", with history";
    return QString::fromStdString(words);
}

}  // namespace wrenhold::desktop
