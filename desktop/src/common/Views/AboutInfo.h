#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace wrenhold::desktop {

// What the about window shows of the program and its maker: the program's version and the maker's
// web site and support mailbox. Forms reach it as the QML singleton AboutInfo.
class AboutInfo : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString version READ Version CONSTANT)
    Q_PROPERTY(QString website READ Website CONSTANT)
    Q_PROPERTY(QString webDomain READ WebDomain CONSTANT)
    Q_PROPERTY(QString mailbox READ Mailbox CONSTANT)

public:
    using QObject::QObject;

    // The running program's version in three parts (major, minor, build); empty when it has none.
    [[nodiscard]] static QString Version();
    [[nodiscard]] static QString Website();
    // The web site's host name, the label of its link.
    [[nodiscard]] static QString WebDomain();
    [[nodiscard]] static QString Mailbox();

    // The support mailbox's mail link with the subject.
    Q_INVOKABLE QString mailLink(const QString& subject) const;
};

}  // namespace wrenhold::desktop
