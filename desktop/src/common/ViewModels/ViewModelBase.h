#pragma once

#include <QMetaMethod>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <utility>

namespace wrenhold::desktop {

// The base of the desktop's view models. A derived model declares each observable property with
// Q_PROPERTY and a NOTIFY signal of its own, and changes its value through SetProperty, which tells
// observers before and after the change, by the property's name, and only when the value changes.
class ViewModelBase : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A view model is made by its owner.")

public:
    using QObject::QObject;

signals:
    // The property is about to change; its NOTIFY signal and propertyChanged follow.
    void propertyChanging(const QString& name);
    void propertyChanged(const QString& name);

protected:
    // Sets the field and raises propertyChanging, the property's NOTIFY signal and propertyChanged
    // when the value differs; gives whether it did. `notify` is the NOTIFY signal of the property.
    template <typename Model, typename T, typename U>
    bool SetProperty(T& field, U&& value, void (Model::*notify)()) {
        if (field == value) {
            return false;
        }
        const QString& name = PropertyName(QMetaMethod::fromSignal(notify));
        emit propertyChanging(name);
        field = std::forward<U>(value);
        emit(static_cast<Model*>(this)->*notify)();
        emit propertyChanged(name);
        return true;
    }

private:
    // The name of this model's property whose NOTIFY signal is `notify`, made once per name and
    // shared by every later notification.
    [[nodiscard]] const QString& PropertyName(const QMetaMethod& notify) const;
};

}  // namespace wrenhold::desktop
