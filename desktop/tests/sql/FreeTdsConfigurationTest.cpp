#include "sql/FreeTdsConfiguration.h"

#include "sql/SqlException.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace wrenhold::sql {
namespace {

std::string Read(const std::filesystem::path& file) {
    std::ostringstream text;
    text << std::ifstream(file).rdbuf();
    return text.str();
}

// The lines of one section of the file, up to the next section.
std::string SectionText(const std::string& file, const std::string& section) {
    const std::string header = "[" + section + "]\n";
    const std::size_t start = file.find(header);
    if (start == std::string::npos) return {};
    const std::size_t end = file.find("\n[", start);
    return file.substr(start, end == std::string::npos ? std::string::npos : end + 1 - start);
}

TEST(FreeTdsConfigurationTest, FreeTdsIsPointedAtTheProgramsOwnFile) {
    FreeTdsConfiguration& configuration = FreeTdsConfiguration::Shared();
    const char* variable = std::getenv("FREETDSCONF");
    ASSERT_NE(variable, nullptr);
    EXPECT_EQ(std::filesystem::path(variable), configuration.File());
    const auto folder = std::filesystem::status(configuration.File().parent_path()).permissions();
    EXPECT_EQ(folder & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
}

TEST(FreeTdsConfigurationTest, EachSectionRequiresEncryptionAndChecksTheCertificateUnlessTrusted) {
    FreeTdsConfiguration& configuration = FreeTdsConfiguration::Shared();
    const std::string system = configuration.SectionFor({{"sys.example.test", std::nullopt, ""}, false, std::nullopt});
    const std::string file = configuration.SectionFor({{"file.example.test", 1444, ""}, false, "/etc/wrenhold/ca.pem"});
    const std::string trusted = configuration.SectionFor({{"trust.example.test", std::nullopt, "SALES"}, true, std::nullopt});
    const std::string text = Read(configuration.File());

    EXPECT_EQ(SectionText(text, system),
              "[" + system + "]\n\thost = sys.example.test\n\tport = 1433\n\tencryption = require\n"
              "\tca file = system\n\tcheck certificate hostname = yes\n");
    EXPECT_EQ(SectionText(text, file),
              "[" + file + "]\n\thost = file.example.test\n\tport = 1444\n\tencryption = require\n"
              "\tca file = /etc/wrenhold/ca.pem\n\tcheck certificate hostname = yes\n");
    EXPECT_EQ(SectionText(text, trusted),
              "[" + trusted + "]\n\thost = trust.example.test\n\tinstance = SALES\n\tencryption = require\n"
              "\tcheck certificate hostname = no\n");
}

TEST(FreeTdsConfigurationTest, TheSameServerKeepsItsSectionAndAnotherTrustGetsAnother) {
    FreeTdsConfiguration& configuration = FreeTdsConfiguration::Shared();
    const FreeTdsServer server{{"same.example.test", 1433, ""}, false, std::nullopt};
    const std::string first = configuration.SectionFor(server);
    EXPECT_EQ(configuration.SectionFor(server), first);
    FreeTdsServer trusting = server;
    trusting.TrustServerCertificate = true;
    EXPECT_NE(configuration.SectionFor(trusting), first);
    EXPECT_EQ(configuration.ServerOf(first), server);
    EXPECT_EQ(configuration.ServerOf("wrenhold-0"), std::nullopt);
    EXPECT_EQ(configuration.ServerOf("wrenhold-999999"), std::nullopt);
    EXPECT_EQ(configuration.ServerOf("egServer50"), std::nullopt);
}

TEST(FreeTdsConfigurationTest, ACaFileThatWouldNameAnotherFileIsRefused) {
    FreeTdsConfiguration& configuration = FreeTdsConfiguration::Shared();
    const std::string before = Read(configuration.File());
    for (const char* caFile : {"ca.pem", "/tmp/ca.pem\nca file = /tmp/evil.pem", "/tmp/a;b.pem", "/tmp/a#b.pem",
                               "/tmp/\"ca\".pem", "/tmp/two  spaces.pem", "/tmp/ca.pem "}) {
        SCOPED_TRACE(caFile);
        try {
            static_cast<void>(configuration.SectionFor({{"ca.example.test", std::nullopt, ""}, false, caFile}));
            ADD_FAILURE() << "accepted";
        } catch (const SqlException& e) {
            EXPECT_NE(std::string(e.what()).find("must be an absolute path"), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(Read(configuration.File()), before);
}

}  // namespace
}  // namespace wrenhold::sql
