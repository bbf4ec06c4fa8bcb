#include "common/ViewModels/ViewModelBase.h"

#include <QMetaProperty>

#include <map>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace wrenhold::desktop {

const QString& ViewModelBase::PropertyName(const QMetaMethod& notify) const {
    // Keyed by the model's class and the signal's index; a std::map keeps the names it hands out
    // where they are while others are added.
    static std::mutex mutex;
    static std::map<std::pair<const QMetaObject*, int>, QString> names;

    const QMetaObject* type = metaObject();
    const std::pair key(type, notify.methodIndex());
    const std::lock_guard lock(mutex);
    if (const auto found = names.find(key); found != names.end()) {
        return found->second;
    }
    for (int index = 0; index < type->propertyCount(); ++index) {
        const QMetaProperty property = type->property(index);
        if (property.notifySignalIndex() == notify.methodIndex()) {
            return names.emplace(key, QString::fromLatin1(property.name())).first->second;
        }
    }
    throw std::logic_error("SetProperty was given a signal that notifies no property.");
}

}  // namespace wrenhold::desktop
