#pragma once

#include "sql/SqlServerAddress.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wrenhold::sql {

// How FreeTDS reaches one server and checks its certificate.
struct FreeTdsServer {
    SqlServerAddress Address;
    // Encrypt but accept any certificate: only when the store's settings say to trust the server.
    bool TrustServerCertificate = false;
    // The roots to trust instead of the system's store; absolute.
    std::optional<std::filesystem::path> CaFile;

    friend bool operator==(const FreeTdsServer&, const FreeTdsServer&) = default;
};

// The program's private FreeTDS configuration file, with one server section per server it connects
// to. FreeTDS takes a CA file and the host name check only from a configuration file, never from an
// ODBC connection string, so a connection names its section with Servername= instead of giving
// Server=. Every section requires encryption; one that checks the certificate verifies its chain
// against the CA file or the system's store ("ca file = system") and its name against the host.
//
// The file lives in a folder of its own that only this user can read, made at start-up and removed
// at exit; FREETDSCONF points FreeTDS at it. Sections are only ever added, and each new version of the
// file replaces the old one whole, so a connection that reads it meanwhile sees every section it was
// given.
class FreeTdsConfiguration {
public:
    static constexpr std::string_view SectionPrefix = "wrenhold-";

    // Makes the folder and the file and sets FREETDSCONF. Call it once at start-up, before the program
    // starts any thread: setenv is not safe while another thread reads the environment, as curl does on
    // every transfer. A failure is thrown and kept; later calls do nothing.
    static void Prepare();

    // The process's one configuration, made by Prepare. Throws the SqlException of a preparation that
    // failed, and std::logic_error when Prepare was never called. Never touches the environment.
    [[nodiscard]] static FreeTdsConfiguration& Shared();

    FreeTdsConfiguration(const FreeTdsConfiguration&) = delete;
    FreeTdsConfiguration& operator=(const FreeTdsConfiguration&) = delete;
    ~FreeTdsConfiguration();

    // The name of the section for the server, added to the file when it is new. A CA file that is not
    // an absolute path of printable characters throws SqlException.
    [[nodiscard]] std::string SectionFor(const FreeTdsServer& server);

    // The server of a section that SectionFor gave; none for any other name.
    [[nodiscard]] std::optional<FreeTdsServer> ServerOf(std::string_view section) const;

    [[nodiscard]] const std::filesystem::path& File() const noexcept { return file_; }

private:
    FreeTdsConfiguration();
    // The one configuration, made on first use; reached only through Prepare and, once it worked, Shared.
    static FreeTdsConfiguration& Instance();
    void Write() const;

    mutable std::mutex mutex_;
    std::filesystem::path folder_;
    std::filesystem::path file_;
    std::vector<FreeTdsServer> servers_;  // section n is servers_[n - 1]
};

}  // namespace wrenhold::sql
