#include "engine/probes/ProbeReason.h"

#include "core/UserException.h"

#include <gtest/gtest.h>

#include <exception>
#include <stdexcept>
#include <string>

namespace wrenhold::ondrel {
namespace {

TEST(ProbeReasonTest, EndSentenceLeavesExactlyOneFullStop) {
    EXPECT_EQ(EndSentence("Connection refused"), "Connection refused.");
    EXPECT_EQ(EndSentence("Connection refused."), "Connection refused.");
    EXPECT_EQ(EndSentence("Connection refused..."), "Connection refused.");
    EXPECT_EQ(EndSentence("v1.2 refused. "), "v1.2 refused. .");
    EXPECT_EQ(EndSentence(""), ".");
}

TEST(ProbeReasonTest, TheInnermostErrorSpeaks) {
    const core::UserException outer(
        "Outer words.",
        std::make_exception_ptr(core::UserException("Middle words.",
                                                    std::make_exception_ptr(std::runtime_error("Inner words..")))));
    EXPECT_EQ(ProbeReason(outer), "Inner words.");
}

TEST(ProbeReasonTest, ANestedExceptionIsFollowedToo) {
    try {
        try {
            throw std::runtime_error("The peer reset the connection");
        } catch (...) {
            std::throw_with_nested(std::runtime_error("Reading failed."));
        }
    } catch (const std::exception& e) {
        EXPECT_EQ(ProbeReason(e), "The peer reset the connection.");
    }
}

TEST(ProbeReasonTest, AnErrorWithoutCauseSpeaksForItself) {
    EXPECT_EQ(ProbeReason(std::runtime_error("Name not found")), "Name not found.");
}

TEST(ProbeReasonTest, SecretsInTheReasonAreMasked) {
    const std::string reason = ProbeReason(std::runtime_error("Sign-in to https://probe:hunter2@host.test/ failed"));
    EXPECT_EQ(reason.find("hunter2"), std::string::npos) << reason;
    EXPECT_TRUE(reason.ends_with("failed.")) << reason;
}

}  // namespace
}  // namespace wrenhold::ondrel
