#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <filesystem>

namespace wrenhold::desktop {

// The assistant dock's width and where it is remembered: "assistant-dock.txt" in the per-user data
// folder, holding one invariant number. The dock reads it once when it is made and writes it when
// a drag of its handle ends. Forms reach it as the QML singleton AssistantDockWidth; C++ and the
// tests call the static members.
class AssistantDockWidth : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double defaultWidth READ DefaultWidth CONSTANT)

public:
    // The width with no usable stored one.
    static constexpr double Default = 400;
    // The dock is never narrower while it is docked.
    static constexpr double Minimum = 300;
    // The room the dock leaves to the window's main content when it is dragged wider.
    static constexpr double ContentRoom = 360;

    using QObject::QObject;

    // The width file, fixed on first use. Fails with std::runtime_error when the user has no home
    // folder.
    [[nodiscard]] static const std::filesystem::path& File();

    // The stored width when the file holds a finite number of at least Minimum (white space around
    // it, a sign, a decimal point and an exponent allowed; nothing else); Default for a missing,
    // unreadable, oversized or unusable file. Never fails.
    [[nodiscard]] static double LoadWidth(const std::filesystem::path& file) noexcept;

    // Stores the width rounded to a whole number, halves to the even neighbour. A failure to write is
    // ignored: the width still applies for as long as the program runs.
    static void SaveWidth(const std::filesystem::path& file, double width) noexcept;

    // The width kept between Minimum and the window's width less ContentRoom (never below Minimum).
    // A window width of zero or less stands for no window, and sets no upper bound.
    [[nodiscard]] static double Clamp(double width, double windowWidth) noexcept;

    [[nodiscard]] double DefaultWidth() const noexcept { return Default; }

    // The stored width from File(); Default when there is no home folder.
    Q_INVOKABLE static double load();
    Q_INVOKABLE static void save(double width);
    Q_INVOKABLE static double clamp(double width, double windowWidth);
};

}  // namespace wrenhold::desktop
