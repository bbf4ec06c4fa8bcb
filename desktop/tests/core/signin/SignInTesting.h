#pragma once

#include "core/diagnostics/DiagnosticLog.h"
#include "core/runtime/Runtime.h"
#include "core/signin/SignInService.h"

#include "core/diagnostics/LogTesting.h"
#include "core/http/CloudTesting.h"
#include "core/identity/FakeAuthority.h"
#include "core/identity/FakeBrowser.h"
#include "core/identity/FakeTools.h"
#include "support/MemorySecretStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wrenhold::core::signin::testing {

using identity::testing::FakeAuthority;
using identity::testing::FakeBrowser;

// A sign-in over a data folder of its own, the fake authority, a browser that plays the user, a
// secret store in memory and a stand-in az on PATH; the diagnostics log is on, in the data folder.
class SignInTest : public diagnostics::testing::LogTest {
protected:
    void SetUp() override {
        LogTest::SetUp();
        log_ = diagnostics::DiagnosticLog::TurnOn(folder_.Path() / "logs");
        ASSERT_TRUE(log_);
    }

    std::unique_ptr<SignInService> Make(FakeBrowser::Act act) {
        browser_ = std::make_shared<FakeBrowser>(authority_, act);
        SignInServiceOptions options;
        options.RecordPath = RecordPath();
        options.Http = http_;
        options.Secrets = store_;
        options.Identity.AuthorityHost = authority_.Host();
        options.Browser = browser_;
        return std::make_unique<SignInService>(runtime_, std::move(options));
    }

    template <typename T>
    T Run(boost::asio::awaitable<T> work) {
        return runtime_.RunSync(std::move(work));
    }

    [[nodiscard]] std::filesystem::path RecordPath() const {
        return SignInService::RecordPathIn(folder_.Path() / "data");
    }

    [[nodiscard]] std::vector<std::string> SignInLines() const { return http::testing::EntriesOf(*log_, "SignIn"); }
    [[nodiscard]] std::vector<std::string> TokenLines() const { return http::testing::EntriesOf(*log_, "Token"); }

    Runtime runtime_;
    std::shared_ptr<http::HttpClient> http_ = std::make_shared<http::HttpClient>();
    FakeAuthority authority_;
    std::shared_ptr<wrenhold::testing::MemorySecretStore> store_ =
        std::make_shared<wrenhold::testing::MemorySecretStore>();
    std::shared_ptr<FakeBrowser> browser_;
    identity::testing::FakeTools tools_;
    std::optional<std::filesystem::path> log_;
};

}  // namespace wrenhold::core::signin::testing
