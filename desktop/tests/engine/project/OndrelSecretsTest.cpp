#include "engine/project/OndrelSecrets.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/secrets/SecretBindingFile.h"
#include "core/secrets/SecureStoreUnavailableException.h"
#include "support/TempFolder.h"
#include "engine/probes/ssh/GeneratedKeys.h"
#include "engine/probes/ssh/SftpSession.h"
#include "engine/project/OndrelException.h"

namespace wrenhold::ondrel {
namespace {

// A secret store in memory that keeps the order of removals and can fail as an unreachable
// store does: nothing read, nothing removed, every save refused.
class MemorySecretStore final : public core::ISecretStore {
public:
    std::map<std::string, std::string, std::less<>> Saved;
    std::vector<std::string> Removals;
    bool Unreachable = false;
    // A name whose saves fail as an unreachable store's do.
    std::optional<std::string> RefusedName;

    std::optional<std::string> Get(std::string_view name, const core::CancelToken& = {}) override {
        if (Unreachable) return std::nullopt;
        const auto found = Saved.find(name);
        return found == Saved.end() ? std::nullopt : std::optional<std::string>(found->second);
    }

    void Set(std::string_view name, std::string_view secret, const core::CancelToken& = {}) override {
        if (Unreachable || name == RefusedName) {
            throw core::SecureStoreUnavailableException(
                std::make_exception_ptr(std::runtime_error("The keyring is locked.")));
        }
        Saved.insert_or_assign(std::string(name), std::string(secret));
    }

    bool Remove(std::string_view name, const core::CancelToken& = {}) override {
        Removals.emplace_back(name);
        if (Unreachable) return false;
        const auto found = Saved.find(name);
        if (found == Saved.end()) return false;
        Saved.erase(found);
        return true;
    }
};

// The OndrelException message of an action, or nothing when it succeeds.
std::optional<std::string> RefusalOf(const std::function<void()>& action) {
    try {
        action();
        return std::nullopt;
    } catch (const OndrelException& error) {
        return error.what();
    }
}

std::string Base64(std::string_view text) {
    std::string encoded((text.size() + 2) / 3 * 4 + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()),
                                       reinterpret_cast<const unsigned char*>(text.data()),
                                       static_cast<int>(text.size()));
    encoded.resize(static_cast<std::size_t>(length));
    return encoded;
}

OndrelMonitor UrlMonitor(std::string name, std::optional<std::string> user = std::nullopt) {
    return OndrelMonitor{.Name = std::move(name), .Kind = OndrelKind::Url, .Address = "https://shop.example.com/",
                         .User = std::move(user)};
}

// Without a user the device speaks v2c and signs in with a community.
OndrelMonitor SnmpMonitor(std::string name, std::optional<std::string> user = std::nullopt) {
    const bool version3 = user.has_value();
    return OndrelMonitor{.Name = std::move(name), .Kind = OndrelKind::Snmp, .Address = "switch.example.com",
                         .User = std::move(user), .SnmpV3 = version3};
}

OndrelMonitor SftpMonitor(std::string name, bool signsInWithKey, std::string user = "deploy") {
    return OndrelMonitor{.Name = std::move(name), .Kind = OndrelKind::Ftp, .Address = "files.example.com",
                         .Port = 22, .Protocol = "sftp", .User = std::move(user), .SshKey = signsInWithKey};
}

class OndrelSecretsTest : public ::testing::Test {
protected:
    MemorySecretStore store_;
    OndrelSecrets secrets_{store_};
    test::GeneratedKeys keys_;
};

struct NameCase {
    const char* Name;
    const char* Monitor;
    const char* Password;
};

// Test names show the case's name.
void PrintTo(const NameCase& c, std::ostream* out) { *out << c.Name; }

class OndrelSecretNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(OndrelSecretNames, AreMadeFromTheTrimmedLowerCasedName) {
    const std::string password = GetParam().Password;
    EXPECT_EQ(OndrelSecrets::Key(GetParam().Monitor), password);
    EXPECT_EQ(OndrelSecrets::PrivacyKey(GetParam().Monitor), password + ":privacy");
    EXPECT_EQ(OndrelSecrets::PrivateKeyKey(GetParam().Monitor), password + ":key");
    EXPECT_EQ(OndrelSecrets::PassphraseKey(GetParam().Monitor), password + ":passphrase");
}

INSTANTIATE_TEST_SUITE_P(
    Names, OndrelSecretNames,
    ::testing::Values(NameCase{"Plain", "Shop", "ondrel-password:shop"},
                      NameCase{"SpacedAndUpper", " SHOP ", "ondrel-password:shop"},
                      NameCase{"InnerSpaceKept", "Shop  Login", "ondrel-password:shop  login"},
                      NameCase{"NonAscii", "\xC3\x9C" "BER \xC3\x84MTER",
                               "ondrel-password:\xC3\xBC" "ber \xC3\xA4mter"},
                      NameCase{"Colon", "web:prod", "ondrel-password:web:prod"}),
    [](const auto& param) { return std::string(param.param.Name); });

TEST_F(OndrelSecretsTest, MonitorsWhoseNamesDifferInCaseAndSpaceShareTheirSecrets) {
    secrets_.Set(UrlMonitor("Shop", "admin"), "s3cret");
    EXPECT_EQ(secrets_.Get(UrlMonitor(" SHOP ", "other")), "s3cret");
    EXPECT_EQ(store_.Saved, (std::map<std::string, std::string, std::less<>>{{"ondrel-password:shop", "s3cret"}}));
}

struct SetCase {
    const char* Name;
    OndrelMonitor Monitor;
    std::optional<std::string_view> Password;
    std::optional<std::string> Refusal;  // nothing when the password is saved
};

// Test names show the case's name.
void PrintTo(const SetCase& c, std::ostream* out) { *out << c.Name; }

class OndrelSecretsSet : public OndrelSecretsTest, public ::testing::WithParamInterface<SetCase> {};

TEST_P(OndrelSecretsSet, SavesThePasswordOfAMonitorThatSignsInOrRefuses) {
    const auto& param = GetParam();
    store_.Saved["ondrel-password:shop"] = "earlier";
    EXPECT_EQ(RefusalOf([&] { secrets_.Set(param.Monitor, param.Password); }), param.Refusal);
    EXPECT_EQ(secrets_.Get(param.Monitor), param.Refusal ? "earlier" : param.Password);
    EXPECT_EQ(store_.Saved.size(), 1U);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OndrelSecretsSet,
    ::testing::Values(
        SetCase{"UrlWithUser", UrlMonitor("Shop", "admin"), "pw", std::nullopt},
        SetCase{"SnmpCommunityWithoutUser", SnmpMonitor("Shop"), "public", std::nullopt},
        SetCase{"SnmpV3User", SnmpMonitor("Shop", "monitor"), "auth-pass", std::nullopt},
        SetCase{"SftpPassword", SftpMonitor("Shop", false), "pw", std::nullopt},
        SetCase{"SecretKeptAsPassed", UrlMonitor("Shop", "admin"), " spaced 'secret' ", std::nullopt},
        SetCase{"UrlWithoutUser", UrlMonitor("Shop"), "pw",
                "Shop has no \"user\" to sign in as, so it needs no password."},
        SetCase{"EmptyPasswordWithoutUserNamesTheMonitor", UrlMonitor("Shop"), "", "Give the password for Shop."},
        SetCase{"EmptyPasswordNamesTheUser", UrlMonitor("Shop", "admin"), "", "Give the password for admin."},
        SetCase{"AbsentPasswordNamesTheUser", UrlMonitor("Shop", "admin"), std::nullopt,
                "Give the password for admin."},
        SetCase{"EmptyCommunity", SnmpMonitor("Shop"), "", "Give the password for Shop."}),
    [](const auto& param) { return std::string(param.param.Name); });

TEST_F(OndrelSecretsTest, ThePrivacyPasswordIsReadFromItsOwnName) {
    store_.Saved["ondrel-password:switch"] = "auth";
    EXPECT_EQ(secrets_.GetPrivacy(SnmpMonitor("Switch", "monitor")), std::nullopt);
    store_.Saved["ondrel-password:switch:privacy"] = "priv";
    EXPECT_EQ(secrets_.GetPrivacy(SnmpMonitor("Switch", "monitor")), "priv");
}

struct KeyRefusalCase {
    const char* Name;
    OndrelMonitor Monitor;
};

// Test names show the case's name.
void PrintTo(const KeyRefusalCase& c, std::ostream* out) { *out << c.Name; }

class OndrelSecretsKeyRefusal : public OndrelSecretsTest, public ::testing::WithParamInterface<KeyRefusalCase> {};

TEST_P(OndrelSecretsKeyRefusal, RefusesEveryMonitorButSftpWithAKeyBeforeLookingAtTheKey) {
    const auto& monitor = GetParam().Monitor;
    EXPECT_EQ(RefusalOf([&] { secrets_.SetPrivateKey(monitor, "not a key at all", std::nullopt); }),
              monitor.Name +
                  " does not sign in with a key. Only an ftp monitor over sftp with \"signIn\": \"key\" does.");
    EXPECT_TRUE(store_.Saved.empty());
    EXPECT_TRUE(store_.Removals.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Monitors, OndrelSecretsKeyRefusal,
    ::testing::Values(KeyRefusalCase{"SftpWithPassword", SftpMonitor("Files", false)},
                      KeyRefusalCase{"Url", UrlMonitor("Shop", "admin")},
                      KeyRefusalCase{"Snmp", SnmpMonitor("Switch")},
                      KeyRefusalCase{"KeyFlagOnAnotherKind",
                                     OndrelMonitor{.Name = "Mail", .Kind = OndrelKind::Mail, .SshKey = true}}),
    [](const auto& param) { return std::string(param.param.Name); });

TEST_F(OndrelSecretsTest, SavesAKeyWithoutPassphraseAsBase64) {
    const auto key = keys_.Make("ed25519", 0, "", "");
    secrets_.SetPrivateKey(SftpMonitor("Files", true), key, std::nullopt);
    EXPECT_EQ(store_.Saved, (std::map<std::string, std::string, std::less<>>{
                                {"ondrel-password:files:key", Base64(key)}}));
    EXPECT_EQ(secrets_.GetPrivateKey(SftpMonitor(" files ", true)), (SavedPrivateKey{key, std::nullopt}));
}

TEST_F(OndrelSecretsTest, SavesALockedKeyWithItsPassphrase) {
    const auto key = keys_.Make("rsa", 2048, "PEM", "correct horse");
    secrets_.SetPrivateKey(SftpMonitor("Files", true), key, "correct horse");
    EXPECT_EQ(store_.Saved["ondrel-password:files:key"], Base64(key));
    EXPECT_EQ(store_.Saved["ondrel-password:files:passphrase"], "correct horse");
    EXPECT_EQ(secrets_.GetPrivateKey(SftpMonitor("Files", true)), (SavedPrivateKey{key, "correct horse"}));
}

struct BadKeyCase {
    const char* Name;
    bool Locked;  // the key is made with a pass phrase
    std::optional<std::string_view> Given;
    std::string_view Message;
};

// Test names show the case's name.
void PrintTo(const BadKeyCase& c, std::ostream* out) { *out << c.Name; }

class OndrelSecretsBadKey : public OndrelSecretsTest, public ::testing::WithParamInterface<BadKeyCase> {};

TEST_P(OndrelSecretsBadKey, PassesTheKeyCheckRefusalOnAndSavesNothing) {
    const auto& param = GetParam();
    store_.Saved["ondrel-password:files:key"] = "earlier key";
    store_.Saved["ondrel-password:files:passphrase"] = "earlier passphrase";
    const auto saved = store_.Saved;
    const auto key = keys_.Make("ecdsa", 256, "", param.Locked ? "correct horse" : "");
    EXPECT_EQ(RefusalOf([&] { secrets_.SetPrivateKey(SftpMonitor("Files", true), key, param.Given); }),
              std::string(param.Message));
    EXPECT_EQ(store_.Saved, saved);
    EXPECT_TRUE(store_.Removals.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, OndrelSecretsBadKey,
    ::testing::Values(BadKeyCase{"LockedWithoutPassphrase", true, std::nullopt, SftpSession::LockedKeyMessage},
                      BadKeyCase{"LockedWithEmptyPassphrase", true, "", SftpSession::LockedKeyMessage},
                      BadKeyCase{"WrongPassphrase", true, "wrong horse", SftpSession::UnreadableKeyMessage}),
    [](const auto& param) { return std::string(param.param.Name); });

TEST_F(OndrelSecretsTest, RefusesTextThatIsNoKey) {
    EXPECT_EQ(RefusalOf([&] { secrets_.SetPrivateKey(SftpMonitor("Files", true), "hunter2", std::nullopt); }),
              std::string(SftpSession::UnreadableKeyMessage));
    EXPECT_TRUE(store_.Saved.empty());
}

TEST_F(OndrelSecretsTest, AKeySavedWithoutPassphraseForgetsTheEarlierOne) {
    const auto monitor = SftpMonitor("Files", true);
    secrets_.SetPrivateKey(monitor, keys_.Make("ed25519", 0, "", "old horse"), "old horse");
    const auto key = keys_.Make("ed25519", 0, "", "");
    // An empty pass phrase counts as none.
    secrets_.SetPrivateKey(monitor, key, "");
    EXPECT_EQ(secrets_.GetPrivateKey(monitor), (SavedPrivateKey{key, std::nullopt}));
    EXPECT_FALSE(store_.Saved.contains("ondrel-password:files:passphrase"));
}

TEST_F(OndrelSecretsTest, AFailedSaveOfTheKeyLeavesThePassphraseAsItWas) {
    const auto monitor = SftpMonitor("Files", true);
    store_.Saved["ondrel-password:files:passphrase"] = "old horse";
    store_.RefusedName = "ondrel-password:files:key";
    EXPECT_THROW(secrets_.SetPrivateKey(monitor, keys_.Make("ed25519", 0, "", "new horse"), "new horse"),
                 core::SecureStoreUnavailableException);
    EXPECT_THROW(secrets_.SetPrivateKey(monitor, keys_.Make("ed25519", 0, "", ""), std::nullopt),
                 core::SecureStoreUnavailableException);
    EXPECT_EQ(store_.Saved, (std::map<std::string, std::string, std::less<>>{
                                {"ondrel-password:files:passphrase", "old horse"}}));
}

TEST_F(OndrelSecretsTest, GetPrivateKeyGivesNothingWhenNoKeyIsSaved) {
    store_.Saved["ondrel-password:files:passphrase"] = "orphan";
    EXPECT_EQ(secrets_.GetPrivateKey(SftpMonitor("Files", true)), std::nullopt);
}

TEST_F(OndrelSecretsTest, ADamagedSavedKeySaysToSaveItAgain) {
    store_.Saved["ondrel-password:files:key"] = "-----BEGIN OPENSSH PRIVATE KEY-----";
    EXPECT_EQ(RefusalOf([&] { (void)secrets_.GetPrivateKey(SftpMonitor("Files", true)); }),
              "The private key saved for Files is damaged. Save the key again.");
}

struct ForgetCase {
    const char* Name;
    std::vector<std::string> Saved;
    bool Found;
};

// Test names show the case's name.
void PrintTo(const ForgetCase& c, std::ostream* out) { *out << c.Name; }

class OndrelSecretsForget : public OndrelSecretsTest, public ::testing::WithParamInterface<ForgetCase> {};

TEST_P(OndrelSecretsForget, RemovesAllFourSecretsInOrderAndSaysWhetherAnyWasThere) {
    for (const auto& name : GetParam().Saved) store_.Saved[name] = "x";
    store_.Saved["ondrel-password:other"] = "kept";

    EXPECT_EQ(secrets_.Forget(" SHOP "), GetParam().Found);
    EXPECT_EQ(store_.Removals,
              (std::vector<std::string>{"ondrel-password:shop:privacy", "ondrel-password:shop:key",
                                        "ondrel-password:shop:passphrase", "ondrel-password:shop"}));
    EXPECT_EQ(store_.Saved, (std::map<std::string, std::string, std::less<>>{{"ondrel-password:other", "kept"}}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OndrelSecretsForget,
    ::testing::Values(ForgetCase{"Nothing", {}, false},
                      ForgetCase{"OnlyThePassword", {"ondrel-password:shop"}, true},
                      ForgetCase{"OnlyThePrivacyPassword", {"ondrel-password:shop:privacy"}, true},
                      ForgetCase{"KeyAndPassphrase",
                                 {"ondrel-password:shop:key", "ondrel-password:shop:passphrase"}, true},
                      ForgetCase{"AllFour",
                                 {"ondrel-password:shop", "ondrel-password:shop:privacy", "ondrel-password:shop:key",
                                  "ondrel-password:shop:passphrase"},
                                 true}),
    [](const auto& param) { return std::string(param.param.Name); });

TEST_F(OndrelSecretsTest, AnUnreachableStoreReadsAsNothingSavedAndRefusesEverySave) {
    store_.Saved["ondrel-password:files"] = "pw";
    store_.Saved["ondrel-password:files:key"] = Base64("key");
    store_.Unreachable = true;
    const auto monitor = SftpMonitor("Files", true);

    EXPECT_EQ(secrets_.Get(monitor), std::nullopt);
    EXPECT_EQ(secrets_.GetPrivacy(monitor), std::nullopt);
    EXPECT_EQ(secrets_.GetPrivateKey(monitor), std::nullopt);
    EXPECT_FALSE(secrets_.Forget("Files"));
    EXPECT_THROW(secrets_.Set(monitor, "pw"), core::SecureStoreUnavailableException);
    EXPECT_THROW(secrets_.SetPrivateKey(monitor, keys_.Make("ed25519", 0, "", ""), std::nullopt),
                 core::SecureStoreUnavailableException);
}

struct HintCase {
    const char* Name;
    OndrelMonitor Monitor;
    std::optional<std::string> Project;
    std::optional<std::string> Service;
    std::string_view Hint;
};

// Test names show the case's name.
void PrintTo(const HintCase& c, std::ostream* out) { *out << c.Name; }

class OndrelSecretsHint : public ::testing::TestWithParam<HintCase> {};

TEST_P(OndrelSecretsHint, NamesWhatIsMissingAndTheCommandThatSavesIt) {
    const auto& param = GetParam();
    EXPECT_EQ(OndrelSecrets::Hint(param.Monitor, param.Project, param.Service), param.Hint);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OndrelSecretsHint,
    ::testing::Values(
        HintCase{"PasswordAlone", UrlMonitor("Shop login", "admin"), std::nullopt, std::nullopt,
                 R"(The password for admin is not saved. Save it with: wrenhold ondrel password --monitor )"
                 R"("Shop login")"},
        HintCase{"WithProject", UrlMonitor("Shop login", "admin"), "shop.ondrel.json", std::nullopt,
                 R"(The password for admin is not saved. Save it with: wrenhold ondrel password --project )"
                 R"(shop.ondrel.json --monitor "Shop login")"},
        HintCase{"WithServiceAndProject", UrlMonitor("Shop", "admin"), "shop.ondrel.json", "wrenhold-ondrel",
                 R"(The password for admin is not saved. Save it with: wrenhold ondrel password --service )"
                 R"(wrenhold-ondrel --project shop.ondrel.json --monitor "Shop")"},
        HintCase{"EmptyProjectLeftOut", UrlMonitor("Shop", "admin"), "", "",
                 R"(The password for admin is not saved. Save it with: wrenhold ondrel password --monitor "Shop")"},
        HintCase{"PrivateKey", SftpMonitor("Files", true), "files.ondrel.json", std::nullopt,
                 R"(The private key for deploy is not saved. Save it with: wrenhold ondrel password --project )"
                 R"(files.ondrel.json --monitor "Files" --key-file <file>)"},
        HintCase{"CommunityNamesTheMonitor", SnmpMonitor("Core switch"), std::nullopt, std::nullopt,
                 R"(The password for Core switch is not saved. Save it with: wrenhold ondrel password --monitor )"
                 R"("Core switch")"},
        HintCase{"PlainPunctuationStaysAsWritten", UrlMonitor("Bob's shop #2 (eu) * ~ é", "bob"),
                 "team_a/shop-2.ondrel.json", "ondrel@eu:1,x=y+50%",
                 R"(The password for bob is not saved. Save it with: wrenhold ondrel password --service )"
                 R"(ondrel@eu:1,x=y+50% --project team_a/shop-2.ondrel.json --monitor "Bob's shop #2 (eu) * ~ é")"},
        HintCase{"QuoteInTheName", UrlMonitor("Bob's shop", "bob"), "bob's.ondrel.json", std::nullopt,
                 R"(The password for bob is not saved. Save it with: wrenhold ondrel password --project )"
                 R"('bob'\''s.ondrel.json' --monitor "Bob's shop")"},
        HintCase{"SpaceInTheServiceAndProject", UrlMonitor("Shop", "admin"), "my shop.ondrel.json", "Ondrel service",
                 R"(The password for admin is not saved. Save it with: wrenhold ondrel password --service )"
                 R"('Ondrel service' --project 'my shop.ondrel.json' --monitor "Shop")"},
        HintCase{"DollarInTheName", UrlMonitor("Shop $PATH", "admin"), std::nullopt, std::nullopt,
                 R"(The password for admin is not saved. Save it with: wrenhold ondrel password --monitor )"
                 R"('Shop $PATH')"},
        HintCase{"DoubleQuoteInTheName", UrlMonitor(R"(The "big" shop)", "admin"), std::nullopt, std::nullopt,
                 R"(The password for admin is not saved. Save it with: wrenhold ondrel password --monitor )"
                 R"('The "big" shop')"},
        HintCase{"BackslashInTheName", UrlMonitor(R"(C:\shop)", "admin"), std::nullopt, std::nullopt,
                 R"(The password for admin is not saved. Save it with: wrenhold ondrel password --monitor )"
                 R"('C:\shop')"},
        HintCase{"BangInTheName", UrlMonitor("Shop!", "admin"), std::nullopt, std::nullopt,
                 R"(The password for admin is not saved. Save it with: wrenhold ondrel password --monitor )"
                 R"('Shop!')"}),
    [](const auto& param) { return std::string(param.param.Name); });

// Runs the command of a hint in /bin/sh, in an empty folder, with `wrenhold` standing for a
// function that prints the arguments it gets; gives those arguments.
std::vector<std::string> ArgumentsTheShellPasses(std::string_view command, const std::filesystem::path& folder) {
    const std::string script = "cd '" + folder.string() + "' || exit 99\n" +
                               "wrenhold() { printf '%s\\0' \"$@\"; }\n" + std::string(command) + "\n";
    const std::unique_ptr<FILE, decltype(&::pclose)> shell(::popen(script.c_str(), "r"), &::pclose);
    if (!shell) throw std::runtime_error("Could not start /bin/sh.");
    std::string output;
    char buffer[512];
    for (std::size_t read = 0; (read = std::fread(buffer, 1, sizeof buffer, shell.get())) > 0;) {
        output.append(buffer, read);
    }

    std::vector<std::string> arguments;
    for (std::size_t start = 0, end = 0; (end = output.find('\0', start)) != std::string::npos; start = end + 1) {
        arguments.push_back(output.substr(start, end - start));
    }
    return arguments;
}

class OndrelSecretsHintInAShell : public ::testing::TestWithParam<const char*> {};

// Names, project files and service names come from files that anyone may have written; pasted
// into a shell, the hint's command must hand each one over as it is and run nothing else.
TEST_P(OndrelSecretsHintInAShell, HandsEveryValueOverAsOneWordAndRunsNothing) {
    const std::string nasty = GetParam();
    const wrenhold::testing::TempFolder folder;
    for (const bool key : {false, true}) {
        SCOPED_TRACE(key ? "private key" : "password");
        auto monitor = SftpMonitor(nasty, key);
        const auto hint = OndrelSecrets::Hint(monitor, nasty + ".ondrel.json", nasty);
        const std::string lead = "Save it with: ";
        const auto commandAt = hint.find(lead);
        ASSERT_NE(commandAt, std::string::npos) << hint;
        std::string command = hint.substr(commandAt + lead.size());
        std::vector<std::string> expected{"ondrel",   "password",   "--service", nasty, "--project",
                                          nasty + ".ondrel.json", "--monitor", nasty};
        if (key) {
            // The placeholder stands for the user's file; give one.
            const std::string placeholder = " --key-file <file>";
            ASSERT_TRUE(command.ends_with(placeholder)) << command;
            command.replace(command.size() - placeholder.size(), placeholder.size(), " --key-file id_ed25519");
            expected.insert(expected.end(), {"--key-file", "id_ed25519"});
        }
        EXPECT_EQ(ArgumentsTheShellPasses(command, folder.Path()), expected) << command;
        EXPECT_TRUE(std::filesystem::is_empty(folder.Path())) << "The command made a file: " << command;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, OndrelSecretsHintInAShell,
    ::testing::Values("Shop login", "it's", "'", "''", "'quoted'", "a'b'c", "$(touch pwned)", "`touch pwned`",
                      "'$(touch pwned)'", "x'; touch pwned; '", "\"; touch pwned; \"", "; touch pwned",
                      "&& touch pwned",
                      "| touch pwned", "> pwned", "< /etc/hostname", "# comment", "$HOME", "${IFS}touch${IFS}pwned",
                      "\\", "ends with \\", "\\'", "two\nlines; touch pwned", "tab\there", "*", "~", "-rf", "--monitor",
                      "!!", "{a,b}", "\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80", "\"double\" quotes", "a\\'b", "Shop",
                      "a=b", "x=~", "@home", "100%", "+1", "a:~/b", "-", "=", "a,b", "Shop!", "next\xC2\x85line"));

struct DestinationCase {
    const char* Name;
    OndrelMonitor Monitor;
    const char* Destination;
};

void PrintTo(const DestinationCase& c, std::ostream* out) { *out << c.Name; }

class OndrelSecretsDestination : public ::testing::TestWithParam<DestinationCase> {};

TEST_P(OndrelSecretsDestination, IsTheServerTheMonitorSignsInTo) {
    EXPECT_EQ(OndrelSecrets::Destination(GetParam().Monitor), GetParam().Destination);
}

INSTANTIATE_TEST_SUITE_P(
    Monitors, OndrelSecretsDestination,
    ::testing::Values(
        DestinationCase{"HttpsWithoutPort", UrlMonitor("Shop", "ana"), "shop.example.com:443"},
        DestinationCase{"HttpWithPort",
                        {.Name = "Shop", .Kind = OndrelKind::Url, .Address = "http://Ana@Shop.Example.com:8080/x"},
                        "shop.example.com:8080"},
        DestinationCase{"IpV6Url", {.Name = "Shop", .Kind = OndrelKind::Url, .Address = "https://[::1]:8443/"},
                        "[::1]:8443"},
        DestinationCase{"Sftp", SftpMonitor("Files", false), "files.example.com:22"},
        DestinationCase{"Mail",
                        {.Name = "Mail", .Kind = OndrelKind::Mail, .Address = "MX.example.com", .Port = 993},
                        "mx.example.com:993"},
        DestinationCase{"Snmp", {.Name = "Switch", .Kind = OndrelKind::Snmp, .Address = "::1", .Port = 161},
                        "[::1]:161"}),
    [](const auto& param) { return std::string(param.param.Name); });

// Secrets read for a project through the desktop's record.
class ScopedOndrelSecretsTest : public OndrelSecretsTest {
protected:
    [[nodiscard]] OndrelSecrets For(const std::string& project) const {
        return secrets_.ScopedTo(core::SecretScope{.Bindings = &record_, .Project = project});
    }

    wrenhold::testing::TempFolder folder_;
    mutable core::SecretBindingFile record_{folder_.Path() / core::SecretBindingFile::FileName};
};

TEST_F(ScopedOndrelSecretsTest, APasswordIsGivenOnlyToTheProjectAndServerItWasSavedFor) {
    const OndrelMonitor shop = UrlMonitor("Shop", "ana");
    OndrelMonitor elsewhere = shop;
    elsewhere.Address = "https://shop.example.com:8443/";
    For("/a/shop.ondrel.json").Set(shop, "pw");

    EXPECT_EQ(For("/a/shop.ondrel.json").Get(shop), "pw");
    const std::string refusal = "The password for Shop was saved for another project or server; save it again "
                                "with Save password... to use it here.";
    EXPECT_EQ(RefusalOf([&] { static_cast<void>(For("/b/shop.ondrel.json").Get(shop)); }), refusal);
    EXPECT_EQ(RefusalOf([&] { static_cast<void>(For("/a/shop.ondrel.json").Get(elsewhere)); }), refusal);
    // Unscoped, as the collector reads it, the secret is the monitor's as before.
    EXPECT_EQ(secrets_.Get(elsewhere), "pw");

    // Saved again for the other project, it is that project's only.
    For("/b/shop.ondrel.json").Set(shop, "pw-b");
    EXPECT_EQ(For("/b/shop.ondrel.json").Get(shop), "pw-b");
    EXPECT_EQ(RefusalOf([&] { static_cast<void>(For("/a/shop.ondrel.json").Get(shop)); }), refusal);
}

TEST_F(ScopedOndrelSecretsTest, AKeyAndAPrivacyPasswordFollowTheirRecordsToo) {
    const auto key = keys_.Make("ed25519", 0, "", "");
    const OndrelMonitor files = SftpMonitor("Files", true);
    For("/a/files.ondrel.json").SetPrivateKey(files, key, std::nullopt);
    EXPECT_EQ(For("/a/files.ondrel.json").GetPrivateKey(files), (SavedPrivateKey{key, std::nullopt}));
    EXPECT_EQ(RefusalOf([&] { static_cast<void>(For("/b/files.ondrel.json").GetPrivateKey(files)); }),
              "The private key for Files was saved for another project or server; save it again with Save "
              "password... to use it here.");

    // Saved by the command-line tool, which keeps no record: the first project to use it keeps it.
    const OndrelMonitor device = SnmpMonitor("Switch", "monitor");
    store_.Saved["ondrel-password:switch:privacy"] = "priv";
    EXPECT_EQ(For("/a/net.ondrel.json").GetPrivacy(device), "priv");
    EXPECT_EQ(RefusalOf([&] { static_cast<void>(For("/b/net.ondrel.json").GetPrivacy(device)); }),
              "The privacy password for Switch was saved for another project or server; give this monitor a name "
              "of its own and save its passwords with wrenhold ondrel password to use them here.");
}

TEST_F(ScopedOndrelSecretsTest, ASaveThatTheStoreRefusesLeavesTheRecordAsItWas) {
    const OndrelMonitor shop = UrlMonitor("Shop", "ana");
    For("/a/shop.ondrel.json").Set(shop, "pw");
    store_.Unreachable = true;
    EXPECT_THROW(For("/b/shop.ondrel.json").Set(shop, "pw-b"), core::SecureStoreUnavailableException);
    store_.Unreachable = false;
    EXPECT_EQ(For("/a/shop.ondrel.json").Get(shop), "pw");
    EXPECT_TRUE(RefusalOf([&] { static_cast<void>(For("/b/shop.ondrel.json").Get(shop)); }));
}

}  // namespace
}  // namespace wrenhold::ondrel
