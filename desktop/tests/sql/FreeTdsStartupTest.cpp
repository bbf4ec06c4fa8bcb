#include "sql/FreeTdsConfiguration.h"

#include "sql/SqlException.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

namespace wrenhold::sql {
namespace {

using ::testing::HasSubstr;

// The whole start-up in one case, as a process prepares FreeTDS's settings once: before preparing, a
// connection is refused; a preparation that fails is kept; and after it nothing, on any thread, sets
// FREETDSCONF, since setenv is not safe while other threads read the environment.
TEST(FreeTdsStartupTest, OnlyTheStartUpSetsTheVariableAndAFailureThenIsKept) {
    ASSERT_EQ(std::getenv("FREETDSCONF"), nullptr) << "this test program must not prepare FreeTDS before main";
    EXPECT_THROW(static_cast<void>(FreeTdsConfiguration::Shared()), std::logic_error);
    EXPECT_EQ(std::getenv("FREETDSCONF"), nullptr);

    // The temporary folder is missing while the program starts...
    const char* saved = std::getenv("TMPDIR");
    const std::string savedValue = saved != nullptr ? saved : "";
    ::setenv("TMPDIR", "/nonexistent/wrenhold-startup-test", 1);
    EXPECT_ANY_THROW(FreeTdsConfiguration::Prepare());
    if (saved != nullptr) {
        ::setenv("TMPDIR", savedValue.c_str(), 1);
    } else {
        ::unsetenv("TMPDIR");
    }

    // ...and is back when the first connection is made, on a thread of its own.
    std::string problem;
    bool logicError = false;
    std::thread connection([&] {
        try {
            static_cast<void>(FreeTdsConfiguration::Shared().SectionFor(FreeTdsServer{}));
        } catch (const SqlException& failure) {
            problem = failure.what();
        } catch (const std::logic_error&) {
            logicError = true;
        }
    });
    connection.join();
    EXPECT_FALSE(logicError);
    EXPECT_THAT(problem, HasSubstr("FreeTDS's settings could not be prepared when the program started ("));
    EXPECT_THAT(problem, HasSubstr("start it again."));
    EXPECT_EQ(std::getenv("FREETDSCONF"), nullptr) << "set after start-up";

    // Preparing again does nothing: the variable is never set once threads may run.
    FreeTdsConfiguration::Prepare();
    EXPECT_EQ(std::getenv("FREETDSCONF"), nullptr);
}

}  // namespace
}  // namespace wrenhold::sql
