#pragma once

#include <QMetaType>
#include <QString>
#include <QVariantList>

#include <vector>

namespace wrenhold::desktop {

// One labelled line of details, such as "Status" and "200 OK". An immutable record; the forms read
// its name and value.
struct DetailRowViewModel {
    Q_GADGET
    Q_PROPERTY(QString name MEMBER Name CONSTANT)
    Q_PROPERTY(QString value MEMBER Value CONSTANT)

public:
    QString Name;
    QString Value;

    friend bool operator==(const DetailRowViewModel&, const DetailRowViewModel&) = default;

    // The rows as a list the forms can repeat over.
    [[nodiscard]] static QVariantList ToList(const std::vector<DetailRowViewModel>& rows);
};

}  // namespace wrenhold::desktop

Q_DECLARE_METATYPE(wrenhold::desktop::DetailRowViewModel)
