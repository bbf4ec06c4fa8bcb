#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace wrenhold::desktop {

// What the crash window needs of the program: the support mailbox and its mail link, the
// program's version, and the clipboard. Forms reach it as the QML singleton CrashSupport.
class CrashSupport : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString mailbox READ Mailbox CONSTANT)
    Q_PROPERTY(QString version READ Version CONSTANT)

public:
    using QObject::QObject;

    [[nodiscard]] static QString Mailbox();
    // The program's version in three parts, or "unknown".
    [[nodiscard]] static QString Version();

    // The support mailbox's mail link with the subject.
    Q_INVOKABLE QString mailLink(const QString& subject) const;

    // Puts the text on the clipboard as plain text.
    Q_INVOKABLE void copy(const QString& text) const;
};

}  // namespace wrenhold::desktop
