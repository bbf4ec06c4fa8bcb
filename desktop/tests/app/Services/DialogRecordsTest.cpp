#include "app/Services/DialogRecords.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace wrenhold::desktop {
namespace {

struct TypedCase {
    const char* Name;
    std::string Typed;
    bool Accepted;
};

// Test names show the case's name.
void PrintTo(const TypedCase& c, std::ostream* out) { *out << c.Name; }

class SqlPasswordAnswerTest : public ::testing::TestWithParam<TypedCase> {};

TEST_P(SqlPasswordAnswerTest, TakesAnyPasswordButAnEmptyOneUnchanged) {
    const auto answer = SqlPasswordAnswer::From(GetParam().Typed, true);
    ASSERT_EQ(answer.has_value(), GetParam().Accepted);
    if (answer) {
        EXPECT_EQ(*answer, (SqlPasswordAnswer{GetParam().Typed, true}));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SqlPasswordAnswerTest,
                         ::testing::Values(TypedCase{"Empty", "", false}, TypedCase{"Spaces", "   ", true},
                                           TypedCase{"SpacesAround", " s3cret ", true}),
                         [](const auto& param) { return std::string(param.param.Name); });

class SecretAnswerTest : public ::testing::TestWithParam<TypedCase> {};

TEST_P(SecretAnswerTest, TakesANonBlankSecretWithItsSpaces) {
    const auto answer = SecretAnswer(GetParam().Typed);
    ASSERT_EQ(answer.has_value(), GetParam().Accepted);
    if (answer) {
        EXPECT_EQ(*answer, GetParam().Typed);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SecretAnswerTest,
                         ::testing::Values(TypedCase{"Empty", "", false}, TypedCase{"Spaces", "  \t ", false},
                                           TypedCase{"SpacesAround", "  https://hooks.example/x  ", true}),
                         [](const auto& param) { return std::string(param.param.Name); });

TEST(FieldsCheckTest, HoldsExactlyTheValueOrTheProblem) {
    monitor::WatchedServer server;
    server.Name = "History store";
    server.Target.Server = "sql.example";
    const ServerFieldsCheck valid = ServerFieldsCheck::Valid(server);
    EXPECT_EQ(valid.Value(), server);
    EXPECT_EQ(valid.Problem(), std::nullopt);

    const ProjectFieldsCheck invalid = ProjectFieldsCheck::Invalid("Give the project a name.");
    EXPECT_EQ(invalid.Value(), std::nullopt);
    EXPECT_EQ(invalid.Problem(), "Give the project a name.");

    EXPECT_EQ(ServerFieldsCheck::Invalid("a"), ServerFieldsCheck::Invalid("a"));
    EXPECT_NE(ServerFieldsCheck::Invalid("a"), ServerFieldsCheck::Invalid("b"));
    EXPECT_NE(ServerFieldsCheck::Invalid(""), ServerFieldsCheck::Valid({}));
}

TEST(DialogRecordsTest, CompareEveryMember) {
    const ProjectFields fields{"Shop", {"Home", "url", "https://shop.example", "Web"}, true};
    ProjectFields otherGroup = fields;
    otherGroup.Monitor.Group = "web";
    EXPECT_EQ(fields, (ProjectFields{"Shop", {"Home", "url", "https://shop.example", "Web"}, true}));
    EXPECT_NE(fields, otherGroup);

    const NewProject project{"Shop", "/srv/projects/shop.ondrel.json", {.Name = "Home", .Address = "https://shop.example"},
                             false};
    NewProject otherMonitor = project;
    otherMonitor.Monitor = {.Name = "Home", .Address = "https://shop.example/"};
    EXPECT_NE(project, otherMonitor);

    EXPECT_NE((IncidentNote{std::nullopt, ondrel::IncidentState::Monitoring, "Better."}),
              (IncidentNote{"Slow", ondrel::IncidentState::Monitoring, "Better."}));
    EXPECT_NE((ServerFields{.Server = "sql", .User = "sa"}), (ServerFields{.Server = "sql", .ClientId = "sa"}));
}

}  // namespace
}  // namespace wrenhold::desktop
