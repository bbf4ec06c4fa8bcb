#include "common/Diagnostics/DiagnosticsSwitch.h"

#include "common/Diagnostics/CrashHandler.h"
#include "common/Settings/SettingsStore.h"
#include "core/diagnostics/DiagnosticLog.h"

#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>

namespace wrenhold::desktop {
namespace {

using core::diagnostics::DiagnosticLog;

std::optional<std::string_view> EnvironmentValue() {
    const char* value = std::getenv(DiagnosticLog::EnvironmentVariable.data());
    if (value == nullptr) return std::nullopt;
    return value;
}

}  // namespace

void DiagnosticsSwitch::Follow(SettingsStore& store, std::optional<std::filesystem::path> folder) {
    Apply(store.Current().Diagnostics, folder);
    QObject::connect(&store, &SettingsStore::Changed, &store,
                     [&store, folder = std::move(folder)] { Apply(store.Current().Diagnostics, folder); });
}

void DiagnosticsSwitch::Apply(bool on, const std::optional<std::filesystem::path>& folder) {
    if (on) {
        (void)DiagnosticLog::TurnOn(folder);
    } else if (DiagnosticLog::IsOn() && !DiagnosticLog::IsAskedFor(EnvironmentValue())) {
        DiagnosticLog::TurnOff();
    }
    // A fatal signal's report names the log that is open now.
    CrashHandler::PrepareForSignals();
}

}  // namespace wrenhold::desktop
