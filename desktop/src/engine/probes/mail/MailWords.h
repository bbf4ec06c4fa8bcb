#pragma once

#include "engine/project/OndrelMonitor.h"
#include "engine/project/ProbeResult.h"

#include <exception>
#include <optional>
#include <string>
#include <string_view>

// How the mail probe words what it meets; shared by its dialogues and its check.
namespace wrenhold::ondrel::mail {

// The monitor's address, a colon and its port, as every sentence of the probe names the server.
[[nodiscard]] std::string Endpoint(const OndrelMonitor& monitor);

// Why a monitor's values cannot go into a command line (a line break or NUL in the user, the saved
// password or the recipient), or none when they can. Names the setting, never the value.
[[nodiscard]] std::optional<std::string> Unsendable(const OndrelMonitor& monitor,
                                                    const std::optional<std::string>& password);

// The SASL PLAIN response of a user and password with an empty authorization identity: the base64 of
// NUL, the user, NUL and the password.
[[nodiscard]] std::string SaslPlain(std::string_view user, std::string_view password);

// The result of a failure the probe words itself: a connection that could not be opened, a TLS
// handshake that failed, a connection that broke, or a refusal (OndrelException); none for any other
// failure, which goes on to the prober.
[[nodiscard]] std::optional<ProbeResult> DownResult(const OndrelMonitor& monitor, const std::exception_ptr& failure);

// The result with every text scrubbed and each form in which the password went out (as it is,
// IMAP-quoted, or in SASL PLAIN's base64) masked, so that a server that echoes it shows nothing.
[[nodiscard]] ProbeResult Concealed(ProbeResult result, const OndrelMonitor& monitor,
                                    const std::optional<std::string>& password);

}  // namespace wrenhold::ondrel::mail
