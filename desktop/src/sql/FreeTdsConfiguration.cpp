#include "sql/FreeTdsConfiguration.h"

#include "core/text/Text.h"
#include "sql/SqlException.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace wrenhold::sql {

namespace {

constexpr const char* ConfigurationVariable = "FREETDSCONF";

std::filesystem::path MakePrivateFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "wrenhold-freetds-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {  // mode 0700
        throw std::system_error(errno, std::generic_category(),
                                "Could not make a private folder for FreeTDS's settings in the temporary folder");
    }
    return pattern;
}

// FreeTDS reads a setting's value up to a ';' or '#', treats '"' as quoting and folds runs of spaces,
// so a path with any of those would name another file.
bool IsWritableInConfiguration(std::string_view text) {
    const bool plain = std::ranges::all_of(text, [](char c) {
        return static_cast<unsigned char>(c) >= 0x20 && c != 0x7F && c != ';' && c != '#' && c != '"';
    });
    return plain && text.find("  ") == std::string_view::npos && text::Trim(text) == text;
}

void CheckCaFile(const std::filesystem::path& caFile) {
    const std::string text = caFile.string();
    if (!caFile.is_absolute() || !IsWritableInConfiguration(text)) {
        throw SqlException(fmt::format("The CA file \"{}\" for SQL Server connections must be an absolute path "
                                       "without ';', '#', '\"', line breaks or runs of spaces. Give the full path "
                                       "of the file that holds the certificate authorities to trust.",
                                       text::ToValidUtf8(text)),
                           "HY024", 0);
    }
}

std::string SectionName(std::size_t number) { return fmt::format("{}{}", FreeTdsConfiguration::SectionPrefix, number); }

void WriteSection(std::ofstream& out, const std::string& name, const FreeTdsServer& server) {
    out << '[' << name << "]\n";
    out << "\thost = " << server.Address.Host << '\n';
    if (!server.Address.Instance.empty()) out << "\tinstance = " << server.Address.Instance << '\n';
    if (server.Address.Port) {
        out << "\tport = " << *server.Address.Port << '\n';
    } else if (server.Address.Instance.empty()) {
        out << "\tport = 1433\n";
    }
    out << "\tencryption = require\n";
    if (server.TrustServerCertificate) {
        // The store's settings trust this server: the connection is encrypted, its certificate unchecked.
        out << "\tcheck certificate hostname = no\n";
    } else {
        out << "\tca file = " << (server.CaFile ? server.CaFile->string() : std::string("system")) << '\n';
        out << "\tcheck certificate hostname = yes\n";
    }
}

// What Prepare did. Written only by Prepare, before any other thread runs; read-only afterwards.
struct Preparation {
    bool Done = false;
    std::optional<std::string> Failure;
};

Preparation& Prepared() {
    static Preparation preparation;
    return preparation;
}

}  // namespace

FreeTdsConfiguration& FreeTdsConfiguration::Instance() {
    static FreeTdsConfiguration configuration;
    return configuration;
}

void FreeTdsConfiguration::Prepare() {
    Preparation& preparation = Prepared();
    if (preparation.Done) return;
    preparation.Done = true;
    try {
        static_cast<void>(Instance());
    } catch (const std::exception& failure) {
        preparation.Failure = failure.what();
        throw;
    }
}

FreeTdsConfiguration& FreeTdsConfiguration::Shared() {
    const Preparation& preparation = Prepared();
    if (!preparation.Done) {
        throw std::logic_error("FreeTDS's settings are prepared at start-up, before any thread starts.");
    }
    if (preparation.Failure) {
        throw SqlException(fmt::format("FreeTDS's settings could not be prepared when the program started ({}), so "
                                       "no SQL Server connection can go through FreeTDS. Let the program write to "
                                       "the temporary folder and start it again.",
                                       text::Trim(*preparation.Failure)),
                           "HY000", 0);
    }
    return Instance();
}

FreeTdsConfiguration::FreeTdsConfiguration() : folder_(MakePrivateFolder()), file_(folder_ / "freetds.conf") {
    Write();
    // FreeTDS reads the variable each time it connects. Prepare sets it before any thread starts and
    // before any FreeTDS connection string exists, so no connection could read another file.
    ::setenv(ConfigurationVariable, file_.c_str(), 1);
}

FreeTdsConfiguration::~FreeTdsConfiguration() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::string FreeTdsConfiguration::SectionFor(const FreeTdsServer& server) {
    if (server.CaFile && !server.TrustServerCertificate) CheckCaFile(*server.CaFile);
    const std::lock_guard lock(mutex_);
    const auto found = std::ranges::find(servers_, server);
    if (found != servers_.end()) return SectionName(static_cast<std::size_t>(found - servers_.begin()) + 1);
    servers_.push_back(server);
    try {
        Write();
    } catch (...) {
        servers_.pop_back();
        throw;
    }
    return SectionName(servers_.size());
}

std::optional<FreeTdsServer> FreeTdsConfiguration::ServerOf(std::string_view section) const {
    if (!section.starts_with(SectionPrefix)) return std::nullopt;
    const std::optional<int> number = text::ParseDigits(section.substr(SectionPrefix.size()));
    const std::lock_guard lock(mutex_);
    if (!number || *number < 1 || static_cast<std::size_t>(*number) > servers_.size()) return std::nullopt;
    return servers_[static_cast<std::size_t>(*number) - 1];
}

void FreeTdsConfiguration::Write() const {
    const std::filesystem::path next = folder_ / "freetds.conf.new";
    {
        std::ofstream out(next, std::ios::trunc);
        for (std::size_t i = 0; i < servers_.size(); ++i) WriteSection(out, SectionName(i + 1), servers_[i]);
        out.flush();
        if (!out) {
            throw std::runtime_error(fmt::format("Could not write FreeTDS's settings to \"{}\". Check that the "
                                                 "temporary folder has room and can be written.",
                                                 next.string()));
        }
    }
    std::filesystem::rename(next, file_);
}

}  // namespace wrenhold::sql
