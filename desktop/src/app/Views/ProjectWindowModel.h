#pragma once

#include "app/Services/IOndrelWindows.h"
#include "app/Views/CheckedWindowModel.h"

#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace wrenhold::desktop {

// The model of the new project window (ProjectWindow.qml): the kinds the first monitor may watch,
// the one picked with the label and example of its address, and the project OK gives once the
// caller's validator takes the fields.
class ProjectWindowModel : public CheckedWindowModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList kinds READ Kinds CONSTANT)
    Q_PROPERTY(int kind READ Kind WRITE SetKind NOTIFY kindChanged)
    Q_PROPERTY(QString addressLabel READ AddressLabel NOTIFY addressLabelChanged)
    Q_PROPERTY(QString addressExample READ AddressExample NOTIFY addressExampleChanged)

public:
    // A window with no kind picked and a validator that takes nothing: every OK asks for the
    // project's name and what to watch.
    explicit ProjectWindowModel(QObject* parent = nullptr);
    // A window with the web page kind picked, whose OK asks `validator`.
    explicit ProjectWindowModel(IOndrelWindows::ProjectValidator validator, QObject* parent = nullptr);

    // The choices of the kind list, in the order of their positions.
    [[nodiscard]] static QStringList Kinds();
    // The position picked in the list, -1 for none. Outside the list the nearest end counts, so
    // that no choice counts as the first.
    [[nodiscard]] int Kind() const noexcept { return kind_; }
    void SetKind(int position);
    // What the address box asks for, and the example it shows while empty, for the kind picked.
    [[nodiscard]] QString AddressLabel() const { return addressLabel_; }
    [[nodiscard]] QString AddressExample() const { return addressExample_; }

    // OK with the fields as typed, nothing trimmed: gives true once the validator made a project
    // of them; otherwise shows its problem.
    Q_INVOKABLE bool accept(const QString& project, const QString& name, const QString& address, const QString& group,
                            bool withStore);

    // The project of an accepted OK; none while the window was cancelled or is still open.
    [[nodiscard]] const std::optional<NewProject>& Answer() const noexcept { return answer_; }

signals:
    void kindChanged();
    void addressLabelChanged();
    void addressExampleChanged();

private:
    IOndrelWindows::ProjectValidator validator_;
    int kind_ = -1;
    QString addressLabel_;
    QString addressExample_;
    std::optional<NewProject> answer_;
};

}  // namespace wrenhold::desktop
