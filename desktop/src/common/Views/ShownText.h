#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <cstddef>

namespace wrenhold::desktop {

// How much of a text a form draws. Names, groups, addresses and other texts of a project file, and
// what servers answer, can be of any length, and drawing a long one costs the Qt thread time and
// memory in proportion; so a form shows at most a bounded start of each, cut with "…" (the core's
// one cutting rule: UTF-16 units, never half a character), while the models keep the whole text.
// Forms reach it as the QML singleton ShownText.
class ShownText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // A line of a form: a name, a group, an address, a row's text. Its width cuts it further.
    static constexpr std::size_t LineLength = 300;
    // Text that wraps over several lines, and tooltips: long enough to read a long value whole, and
    // bounded like one check's texts.
    static constexpr std::size_t BlockLength = 2000;

    using QObject::QObject;

    // The text when it holds at most LineLength units; else its start and "…", LineLength in all.
    Q_INVOKABLE static QString line(const QString& text);
    // The same with BlockLength.
    Q_INVOKABLE static QString block(const QString& text);

    // The text cut to at most `units` UTF-16 units, the last one "…" when it was cut.
    [[nodiscard]] static QString Cut(const QString& text, std::size_t units);
};

}  // namespace wrenhold::desktop
