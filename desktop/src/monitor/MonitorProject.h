#pragma once

#include "monitor/MonitorProjectServer.h"
#include "monitor/WatchedServer.h"

#include <optional>
#include <string>

namespace wrenhold::monitor {

// Reads and writes the server section of a project file. Store mode reads the "store" object;
// watched-server mode an entry of a list of watched servers. Problems are
// MonitorProjectException with line and column 0.
class MonitorProject {
public:
    static constexpr const char* StoreLabel = "History store";

    // Store mode when a label is given (it becomes the server's name), else watched-server mode.
    [[nodiscard]] static WatchedServer ReadServer(const MonitorProjectServer& file,
                                                  const std::optional<std::string>& label, const std::string& path);

    // A server from loose values, through the same checks; problems name "--store-server" or "--server".
    [[nodiscard]] static WatchedServer ServerFrom(const std::optional<std::string>& name,
                                                  const std::optional<std::string>& server,
                                                  const std::optional<std::string>& database,
                                                  const std::optional<std::string>& signIn,
                                                  const std::optional<std::string>& user,
                                                  const std::optional<std::string>& clientId, bool trust,
                                                  bool storeMode, const std::optional<std::string>& group);

    [[nodiscard]] static MonitorProjectServer ToFile(const WatchedServer& server, bool watchedServer);

    // The project file's word for the sign-in: "entra", "windows", "managedIdentity" or "sql".
    [[nodiscard]] static std::string SignInWord(MonitorSignIn signIn);
};

}  // namespace wrenhold::monitor
