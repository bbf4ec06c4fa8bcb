#pragma once

#include <string_view>

namespace wrenhold::desktop {

// Puts texts that may be secret (tokens, addresses that carry one, command lines) on the system
// clipboard, marked for clipboard managers as a secret they should not keep in their history.
class ClipboardWriter {
public:
    // The MIME type and value by which a clipboard manager (KDE's Klipper among them) leaves the
    // content out of its history.
    static constexpr std::string_view SecretHintType = "x-kde-passwordManagerHint";
    static constexpr std::string_view SecretHintValue = "secret";

    // Puts the UTF-8 text on the clipboard as plain text with the secret hint and gives true; the
    // text is there when it returns. Fails with ClipboardException "Could not set the clipboard
    // text." when the clipboard does not hold the text afterwards (as when the system gives it to
    // no window that lacks the focus). On the UI thread only, with a QGuiApplication running.
    static bool SetText(std::string_view text);
};

}  // namespace wrenhold::desktop
