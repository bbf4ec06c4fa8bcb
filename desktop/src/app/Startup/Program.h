#pragma once

#include <memory>

namespace wrenhold::desktop {

class GuardedApplication;

// The desktop program's entry: builds the application, lets App build the object graph and the main
// window, shows the window and runs the event loop until the last window has closed.
class Program {
public:
    // The application as the program runs it: the Universal style, the Inter font family as the
    // default font, and Qt's own messages of warning level and above, of every category, written to
    // standard error and to the diagnostics log while it is on. The arguments are Qt's to read (the
    // program reads none of its own); argc must outlive the application.
    [[nodiscard]] static std::unique_ptr<GuardedApplication> BuildApp(int& argc, char** argv);

    // Runs the program; gives the event loop's exit code, or 1 when the program could not start (the
    // reason is written to standard error).
    static int Main(int argc, char** argv);
};

}  // namespace wrenhold::desktop
