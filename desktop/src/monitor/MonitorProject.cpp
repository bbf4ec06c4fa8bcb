#include "monitor/MonitorProject.h"

#include "core/text/Text.h"
#include "monitor/MonitorProjectException.h"

namespace wrenhold::monitor {
namespace {

[[noreturn]] void Fail(const std::string& path, const std::string& problem) {
    throw MonitorProjectException(path, problem, 0, 0);
}

std::optional<MonitorSignIn> SignInOf(const std::optional<std::string>& word) {
    const std::string folded = text::ToLower(text::Trim(word.value_or("entra")));
    if (folded == "entra") return MonitorSignIn::Entra;
    if (folded == "windows") return MonitorSignIn::Windows;
    if (folded == "managedidentity") return MonitorSignIn::ManagedIdentity;
    if (folded == "sql") return MonitorSignIn::SqlLogin;
    return std::nullopt;
}

sql::SqlSignIn ConnectionSignIn(MonitorSignIn signIn) {
    switch (signIn) {
        case MonitorSignIn::Windows: return sql::SqlSignIn::Windows;
        case MonitorSignIn::SqlLogin: return sql::SqlSignIn::SqlLogin;
        case MonitorSignIn::Entra:
        case MonitorSignIn::ManagedIdentity: break;
    }
    return sql::SqlSignIn::Entra;
}

}  // namespace

WatchedServer MonitorProject::ReadServer(const MonitorProjectServer& file, const std::optional<std::string>& label,
                                         const std::string& path) {
    const bool storeMode = label.has_value();
    const auto server = text::TrimmedOrNone(file.Server);
    if (!server) Fail(path, std::string(storeMode ? "the store" : "each server") + " needs a \"server\".");

    auto database = text::TrimmedOrNone(file.Database);
    if (!database) {
        if (storeMode) Fail(path, "the store needs a \"database\" to keep the history in, such as WrenholdMonitor.");
        database = "master";
    }

    const std::string name = storeMode ? *label : text::TrimmedOrNone(file.Name).value_or(*server);

    const auto signIn = SignInOf(file.SignIn);
    if (!signIn) Fail(path, "signIn for " + name + " must be entra, windows, managedIdentity or sql.");

    const auto user = text::TrimmedOrNone(file.User);
    if (*signIn == MonitorSignIn::SqlLogin && !user)
        Fail(path, name + " signs in with sql, so it needs a \"user\". The password is never kept in a project file.");

    const auto clientId = text::TrimmedOrNone(file.ClientId);
    if (clientId && *signIn != MonitorSignIn::ManagedIdentity)
        Fail(path, name + " has a \"clientId\", which is only for signIn managedIdentity.");

    WatchedServer result;
    result.Name = name;
    result.Target.Server = *server;
    result.Target.Database = *database;
    result.Target.SignIn = ConnectionSignIn(*signIn);
    result.Target.TrustServerCertificate = file.TrustServerCertificate.value_or(false);
    if (*signIn == MonitorSignIn::SqlLogin) result.Target.UserName = user;
    result.SignIn = *signIn;
    result.ClientId = clientId;
    if (!storeMode) result.Group = text::TrimmedOrNone(file.Group);
    return result;
}

WatchedServer MonitorProject::ServerFrom(const std::optional<std::string>& name,
                                         const std::optional<std::string>& server,
                                         const std::optional<std::string>& database,
                                         const std::optional<std::string>& signIn,
                                         const std::optional<std::string>& user,
                                         const std::optional<std::string>& clientId, bool trust, bool storeMode,
                                         const std::optional<std::string>& group) {
    MonitorProjectServer file;
    file.Name = name;
    file.Server = server;
    file.Database = database;
    file.SignIn = signIn;
    file.User = user;
    file.ClientId = clientId;
    if (trust) file.TrustServerCertificate = true;
    file.Group = group;
    if (storeMode) return ReadServer(file, std::string(StoreLabel), "--store-server");
    return ReadServer(file, std::nullopt, "--server");
}

MonitorProjectServer MonitorProject::ToFile(const WatchedServer& server, bool watchedServer) {
    MonitorProjectServer file;
    if (watchedServer && server.Name != server.Target.Server) file.Name = server.Name;
    file.Server = server.Target.Server;
    if (!watchedServer || !text::EqualsIgnoreCase(server.Target.Database, "master"))
        file.Database = server.Target.Database;
    file.SignIn = SignInWord(server.SignIn);
    if (server.SignIn == MonitorSignIn::SqlLogin) file.User = server.Target.UserName;
    if (server.Target.TrustServerCertificate) file.TrustServerCertificate = true;
    file.ClientId = server.ClientId;
    if (watchedServer) file.Group = server.Group;
    return file;
}

std::string MonitorProject::SignInWord(MonitorSignIn signIn) {
    switch (signIn) {
        case MonitorSignIn::Windows: return "windows";
        case MonitorSignIn::ManagedIdentity: return "managedIdentity";
        case MonitorSignIn::SqlLogin: return "sql";
        case MonitorSignIn::Entra: break;
    }
    return "entra";
}

}  // namespace wrenhold::monitor
