#pragma once

#include "app/ViewModels/StateItemViewModel.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace wrenhold::desktop {

// One line of a host report on the monitor page (a disk, a service, a process) with its state,
// set by the page as it reads the report.
class HostRowViewModel : public StateItemViewModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A host row comes from the monitor page.")
    Q_PROPERTY(QString name READ Name WRITE SetName NOTIFY nameChanged)
    Q_PROPERTY(QString value READ Value WRITE SetValue NOTIFY valueChanged)
    Q_PROPERTY(QString note READ Note WRITE SetNote NOTIFY noteChanged)

public:
    explicit HostRowViewModel(QObject* parent = nullptr);

    [[nodiscard]] QString Name() const { return name_; }
    void SetName(const QString& name) { SetProperty(name_, name, &HostRowViewModel::nameChanged); }
    [[nodiscard]] QString Value() const { return value_; }
    void SetValue(const QString& value) { SetProperty(value_, value, &HostRowViewModel::valueChanged); }
    [[nodiscard]] QString Note() const { return note_; }
    void SetNote(const QString& note) { SetProperty(note_, note, &HostRowViewModel::noteChanged); }

signals:
    void nameChanged();
    void valueChanged();
    void noteChanged();

private:
    QString name_;
    QString value_;
    QString note_;
};

}  // namespace wrenhold::desktop
