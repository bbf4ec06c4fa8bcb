#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace wrenhold::desktop {

// Prose of the assistant's answers with inline code: each span between a pair of backticks is drawn
// in a monospace font on a shaded background. Forms reach it as the QML singleton InlineCode.
//
// Prose without a code span is shown as plain text. Prose with one is shown as rich text that this
// class writes: every span is HTML-escaped before the code markup is added, so the only markup live
// in it is the code spans' own, and nothing the model writes (tags, links, images, entities) is ever
// read as markup.
class InlineCode : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Whether the text holds at least one code span (a pair of backticks with text between them).
    Q_INVOKABLE static bool hasCode(const QString& text);

    // The text as rich text: plain spans as their escaped characters, code spans, without their
    // backticks, in the code fonts on `codeBackground`; white space and line breaks kept.
    Q_INVOKABLE static QString richText(const QString& text, const QColor& codeBackground);
};

}  // namespace wrenhold::desktop
