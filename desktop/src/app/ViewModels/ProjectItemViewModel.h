#pragma once

#include "common/ViewModels/ViewModelBase.h"
#include "engine/project/OndrelProject.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace wrenhold::desktop {

// One entry of the project list: the file as listed, the project once it is loaded, or why loading
// it failed.
class ProjectItemViewModel : public ViewModelBase {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A project entry comes from the main window's model.")
    Q_PROPERTY(QString path READ Path CONSTANT)
    Q_PROPERTY(QString name READ Name NOTIFY nameChanged)
    Q_PROPERTY(QString error READ Error NOTIFY errorChanged)
    Q_PROPERTY(bool hasError READ HasError NOTIFY errorChanged)
    Q_PROPERTY(QString description READ Description NOTIFY descriptionChanged)

public:
    explicit ProjectItemViewModel(QString path, QObject* parent = nullptr);

    [[nodiscard]] QString Path() const { return path_; }
    [[nodiscard]] const std::optional<ondrel::OndrelProject>& Project() const noexcept { return project_; }
    // Announces the project, the name and the description when the project differs.
    void SetProject(std::optional<ondrel::OndrelProject> project);

    // Why loading the file failed; null when it did not.
    [[nodiscard]] QString Error() const { return error_; }
    // Announces the error, the description and hasError when the error differs.
    void SetError(const QString& error);
    [[nodiscard]] bool HasError() const noexcept { return !error_.isNull(); }

    // The project's name, or the one its file name gives.
    [[nodiscard]] QString Name() const;
    // The error; else the file's name while no project is loaded; else the monitors, their groups
    // and whether the project keeps a history: "3 monitors in 1 group, with history".
    [[nodiscard]] QString Description() const;

signals:
    void nameChanged();
    void errorChanged();
    void descriptionChanged();

private:
    QString path_;
    std::optional<ondrel::OndrelProject> project_;
    QString error_;
};

}  // namespace wrenhold::desktop
