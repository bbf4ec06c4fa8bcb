#include "app/Views/PasswordWindowModel.h"
#include "app/Views/ProjectWindowModel.h"
#include "app/Views/SecretWindowModel.h"
#include "app/Views/ServerWindowModel.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace wrenhold::desktop {
namespace {

using monitor::MonitorSignIn;

// Every propertyChanged of a model while `change` runs, by name.
QStringList Announced(ViewModelBase& model, const std::function<void()>& change) {
    QStringList said;
    const auto connection = QObject::connect(&model, &ViewModelBase::propertyChanged,
                                             [&said](const QString& name) { said << name; });
    change();
    QObject::disconnect(connection);
    return said;
}

monitor::WatchedServer FullServer() {
    monitor::WatchedServer server;
    server.Name = "History store";
    server.Target.Server = "sql01.example.net,1433";
    server.Target.Database = "Ondrel";
    server.Target.SignIn = sql::SqlSignIn::SqlLogin;
    server.Target.TrustServerCertificate = true;
    server.Target.UserName = "monitor";
    server.SignIn = MonitorSignIn::SqlLogin;
    return server;
}

TEST(PasswordWindowModelTest, NamesTheLoginAndItsServer) {
    const PasswordWindowModel model("sql01\\live", "monitor", std::nullopt);
    EXPECT_EQ(model.Heading(), "Password for monitor on sql01\\live");
}

struct ReasonCase {
    const char* Name;
    std::optional<std::string> Reason;
    QString Shown;
};

// Test names show the case's name.
void PrintTo(const ReasonCase& c, std::ostream* out) { *out << c.Name; }

class PasswordReasonTest : public ::testing::TestWithParam<ReasonCase> {};

TEST_P(PasswordReasonTest, ShowsOnlyAReasonThatIsNotBlank) {
    const PasswordWindowModel model("sql01", "monitor", GetParam().Reason);
    EXPECT_EQ(model.HasReason(), !GetParam().Shown.isEmpty());
    EXPECT_EQ(model.Reason(), GetParam().Shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, PasswordReasonTest,
                         ::testing::Values(ReasonCase{"None", std::nullopt, ""}, ReasonCase{"Empty", "", ""},
                                           ReasonCase{"Blank", " \t ", ""},
                                           ReasonCase{"Given", " The overview needs it. ", " The overview needs it. "}),
                         [](const auto& param) { return std::string(param.param.Name); });

TEST(PasswordWindowModelTest, KeepsAPasswordAsTypedAndRefusesAnEmptyOne) {
    PasswordWindowModel model("sql01", "monitor", std::nullopt);
    EXPECT_FALSE(model.accept("", true));
    EXPECT_EQ(model.Answer(), std::nullopt);
    EXPECT_TRUE(model.accept(QStringLiteral(" pässwörd "), true));
    EXPECT_EQ(model.Answer(), (SqlPasswordAnswer{" p\xC3\xA4ssw\xC3\xB6rd ", true}));
}

TEST(SecretWindowModelTest, KeepsASecretAsTypedAndRefusesABlankOne) {
    SecretWindowModel model("Secret for Team chat", "The webhook address.", {});
    EXPECT_EQ(model.Heading(), "Secret for Team chat");
    EXPECT_EQ(model.Prompt(), "The webhook address.");
    EXPECT_FALSE(model.accept(" \t "));
    EXPECT_EQ(model.Answer(), std::nullopt);
    EXPECT_TRUE(model.accept(QStringLiteral(" schlüssel ")));
    EXPECT_EQ(model.Answer(), " schl\xC3\xBCssel ");
}

TEST(SecretWindowModelTest, ASecretTheCheckRefusesBecomesTheProblemAndIsNotGiven) {
    std::vector<std::string> checked;
    SecretWindowModel model("Secret for Team chat", "The webhook address.",
                            [&checked](const std::string& secret) -> std::optional<std::string> {
                                checked.push_back(secret);
                                if (secret.starts_with("https://")) return std::nullopt;
                                return "It starts with https://.";
                            });
    EXPECT_FALSE(model.accept(QStringLiteral("  ")));
    EXPECT_FALSE(model.HasProblem()) << "a blank secret is refused without a word";
    EXPECT_FALSE(model.accept(QStringLiteral("http://x")));
    EXPECT_EQ(model.Problem(), QStringLiteral("It starts with https://."));
    EXPECT_EQ(model.Answer(), std::nullopt);
    EXPECT_TRUE(model.accept(QStringLiteral("https://x")));
    EXPECT_EQ(model.Answer(), "https://x");
    EXPECT_EQ(checked, (std::vector<std::string>{"http://x", "https://x"}));
}

// A validator that records what it was given and answers with `answer`.
template <class T, class Fields>
struct Recorder {
    std::vector<Fields> Given;
    std::function<FieldsCheck<T>()> Answer;

    std::function<FieldsCheck<T>(const Fields&)> Validator() {
        return [this](const Fields& fields) {
            Given.push_back(fields);
            return Answer();
        };
    }
};

TEST(ServerWindowModelTest, HandsTheFieldsAsTypedAndAnswersWithTheValidatorsServer) {
    Recorder<monitor::WatchedServer, ServerFields> validator{{}, [] { return ServerFieldsCheck::Valid(FullServer()); }};
    ServerWindowModel model("History store for Web", validator.Validator());
    EXPECT_EQ(model.Heading(), "History store for Web");
    model.SetSignIn(2);

    EXPECT_TRUE(model.accept(QStringLiteral(" sql01 "), QString(), QStringLiteral(" monitör "), QString(), true));

    const ServerFields typed{.Server = " sql01 ",
                             .Database = "",
                             .SignIn = MonitorSignIn::SqlLogin,
                             .User = " monit\xC3\xB6r ",
                             .ClientId = "",
                             .TrustServerCertificate = true};
    EXPECT_EQ(validator.Given, std::vector{typed});
    EXPECT_EQ(model.Answer(), FullServer());
    EXPECT_FALSE(model.HasProblem());
}

struct SignInCase {
    const char* Name;
    int Position;
    MonitorSignIn Picked;
    bool ShowsUser;
    bool ShowsClient;
};

// Test names show the case's name.
void PrintTo(const SignInCase& c, std::ostream* out) { *out << c.Name; }

class ServerSignInTest : public ::testing::TestWithParam<SignInCase> {};

TEST_P(ServerSignInTest, APositionPicksItsSignInAndShowsItsFields) {
    Recorder<monitor::WatchedServer, ServerFields> validator{{}, [] { return ServerFieldsCheck::Invalid("No."); }};
    ServerWindowModel model("h", validator.Validator());
    model.SetSignIn(GetParam().Position);
    EXPECT_EQ(ServerWindowModel::Picked(GetParam().Position), GetParam().Picked);
    EXPECT_EQ(model.ShowsUser(), GetParam().ShowsUser);
    EXPECT_EQ(model.ShowsClient(), GetParam().ShowsClient);
    EXPECT_FALSE(model.accept({}, {}, {}, {}, false));
    ASSERT_EQ(validator.Given.size(), 1U);
    EXPECT_EQ(validator.Given[0].SignIn, GetParam().Picked);
}

// No choice and a position past the list count as the nearest end.
INSTANTIATE_TEST_SUITE_P(Positions, ServerSignInTest,
                         ::testing::Values(SignInCase{"NoChoice", -1, MonitorSignIn::Windows, false, false},
                                           SignInCase{"Windows", 0, MonitorSignIn::Windows, false, false},
                                           SignInCase{"Entra", 1, MonitorSignIn::Entra, false, false},
                                           SignInCase{"SqlLogin", 2, MonitorSignIn::SqlLogin, true, false},
                                           SignInCase{"Identity", 3, MonitorSignIn::ManagedIdentity, false, true},
                                           SignInCase{"PastTheList", 4, MonitorSignIn::ManagedIdentity, false, true}),
                         [](const auto& param) { return std::string(param.param.Name); });

TEST(ServerWindowModelTest, ASignInChangeAnnouncesOnlyTheFieldsThatChange) {
    ServerWindowModel model("h", [](const ServerFields&) { return ServerFieldsCheck::Invalid("No."); });
    EXPECT_EQ(model.SignIn(), 0);
    EXPECT_EQ(Announced(model, [&] { model.SetSignIn(2); }), (QStringList{"signIn", "showsUser"}));
    EXPECT_EQ(Announced(model, [&] { model.SetSignIn(3); }), (QStringList{"signIn", "showsUser", "showsClient"}));
    EXPECT_EQ(Announced(model, [&] { model.SetSignIn(3); }), QStringList());
}

TEST(ServerWindowModelTest, WithoutAValidatorNothingIsPickedAndOkAsksForTheServer) {
    ServerWindowModel model;
    EXPECT_EQ(model.SignIn(), -1);
    EXPECT_TRUE(model.Heading().isEmpty());
    EXPECT_FALSE(model.accept(QStringLiteral("sql01"), {}, {}, {}, false));
    EXPECT_TRUE(model.HasProblem());
    EXPECT_EQ(model.Problem(), "Type the server's name.");
    EXPECT_EQ(model.Answer(), std::nullopt);
}

TEST(ServerWindowModelTest, ARefusalShowsTheLatestProblemAndALaterOkIsTaken) {
    std::string problem = "Type the server's name, such as sqlhost.";
    Recorder<monitor::WatchedServer, ServerFields> validator{{}, [&problem] {
        return problem.empty() ? ServerFieldsCheck::Valid(FullServer()) : ServerFieldsCheck::Invalid(problem);
    }};
    ServerWindowModel model("h", validator.Validator());

    EXPECT_EQ(Announced(model, [&] { EXPECT_FALSE(model.accept({}, {}, {}, {}, false)); }),
              (QStringList{"problem", "hasProblem"}));
    EXPECT_EQ(model.Problem(), "Type the server's name, such as sqlhost.");
    EXPECT_EQ(Announced(model, [&] { EXPECT_FALSE(model.accept({}, {}, {}, {}, false)); }), QStringList());

    problem = "The database name is too long.";
    EXPECT_EQ(Announced(model, [&] { EXPECT_FALSE(model.accept({}, {}, {}, {}, false)); }), QStringList{"problem"});
    EXPECT_EQ(model.Answer(), std::nullopt);

    problem.clear();
    EXPECT_TRUE(model.accept(QStringLiteral("sql01"), {}, {}, {}, false));
    EXPECT_EQ(model.Answer(), FullServer());
    EXPECT_EQ(validator.Given.size(), 4U);
}

TEST(ServerWindowModelTest, AFailingValidatorIsARefusalWithItsMessage) {
    ServerWindowModel model("h", [](const ServerFields&) -> ServerFieldsCheck {
        throw std::runtime_error("The project folder cannot be read.");
    });
    EXPECT_FALSE(model.accept(QStringLiteral("sql01"), {}, {}, {}, false));
    EXPECT_EQ(model.Problem(), "The project folder cannot be read.");
    EXPECT_EQ(model.Answer(), std::nullopt);
}

NewProject AProject() {
    return NewProject{.Name = "Web",
                      .Path = "/home/ann/.local/share/Wrenhold/Web.ondrel.json",
                      .Monitor = {.Name = "Shop", .Address = "https://shop.example.com/", .Group = "Front"},
                      .WithStore = true};
}

TEST(ProjectWindowModelTest, HandsTheFieldsAsTypedAndAnswersWithTheValidatorsProject) {
    Recorder<NewProject, ProjectFields> validator{{}, [] { return ProjectFieldsCheck::Valid(AProject()); }};
    ProjectWindowModel model(validator.Validator());

    EXPECT_TRUE(model.accept(QStringLiteral(" Web "), QStringLiteral(" Shop "),
                             QStringLiteral(" https://shop.example.com/ "), QString(), true));

    const ProjectFields typed{
        .Project = " Web ",
        .Monitor = {.Name = " Shop ", .Kind = "url", .Address = " https://shop.example.com/ ", .Group = ""},
        .WithStore = true};
    EXPECT_EQ(validator.Given, std::vector{typed});
    EXPECT_EQ(model.Answer(), AProject());
}

struct KindCase {
    const char* Name;
    int Position;
    const char* Word;
    const char* Label;
    const char* Example;
};

// Test names show the case's name.
void PrintTo(const KindCase& c, std::ostream* out) { *out << c.Name; }

class ProjectKindTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(ProjectKindTest, APositionPicksItsKindWordAndDescribesTheAddress) {
    Recorder<NewProject, ProjectFields> validator{{}, [] { return ProjectFieldsCheck::Invalid("No."); }};
    ProjectWindowModel model(validator.Validator());
    model.SetKind(GetParam().Position);
    EXPECT_EQ(model.AddressLabel(), GetParam().Label);
    EXPECT_EQ(model.AddressExample(), GetParam().Example);
    EXPECT_FALSE(model.accept({}, {}, {}, {}, false));
    ASSERT_EQ(validator.Given.size(), 1U);
    EXPECT_EQ(validator.Given[0].Monitor.Kind, GetParam().Word);
}

// No choice and a position past the list count as the nearest end.
INSTANTIATE_TEST_SUITE_P(
    Positions, ProjectKindTest,
    ::testing::Values(KindCase{"NoChoice", -1, "url", "Address", "Such as https://shop.example.com/"},
                      KindCase{"Url", 0, "url", "Address", "Such as https://shop.example.com/"},
                      KindCase{"Ping", 1, "ping", "Host", "Such as web01 or 10.0.0.5"},
                      KindCase{"Certificate", 2, "certificate", "Host", "Such as mail.example.com"},
                      KindCase{"Domain", 3, "domain", "Domain", "Such as example.com"},
                      KindCase{"Dns", 4, "dns", "Name", "Such as www.example.com"},
                      KindCase{"PastTheList", 5, "dns", "Name", "Such as www.example.com"}),
    [](const auto& param) { return std::string(param.param.Name); });

TEST(ProjectWindowModelTest, WithoutAValidatorNothingIsPickedAndOkAsksForTheProject) {
    ProjectWindowModel model;
    EXPECT_EQ(model.Kind(), -1);
    EXPECT_EQ(model.AddressLabel(), "Address");
    EXPECT_FALSE(model.accept(QStringLiteral("Web"), {}, QStringLiteral("example.com"), {}, false));
    EXPECT_EQ(model.Problem(), "Type the project's name and what to watch.");
    EXPECT_EQ(model.Answer(), std::nullopt);
}

TEST(ProjectWindowModelTest, ARefusalShowsTheValidatorsProblem) {
    ProjectWindowModel model(
        [](const ProjectFields&) { return ProjectFieldsCheck::Invalid("Type a name for the project."); });
    EXPECT_EQ(model.Kind(), 0);
    EXPECT_FALSE(model.HasProblem());
    EXPECT_FALSE(model.accept({}, {}, {}, {}, false));
    EXPECT_TRUE(model.HasProblem());
    EXPECT_EQ(model.Problem(), "Type a name for the project.");
    EXPECT_EQ(model.Answer(), std::nullopt);
}

}  // namespace
}  // namespace wrenhold::desktop
