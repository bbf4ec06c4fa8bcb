#pragma once

#include "monitor/alerts/IAlertMailer.h"
#include "core/http/HttpTesting.h"
#include "core/http/TestCertificates.h"
#include "core/http/TestHttpServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace wrenhold::monitor::alerts::testing {

// A mailer that keeps the mails it is given, or fails each one with the reason it is told.
class RecordingMailer final : public IAlertMailer {
public:
    struct Mail {
        std::string Server;
        std::optional<std::string> Password;
        std::string Subject;
        std::string Body;
    };

    std::optional<std::string> FailWith;

    boost::asio::awaitable<void> SendAsync(const AlertChannel& channel, std::optional<std::string> password,
                                           std::string subject, std::string body, core::CancelToken) override {
        if (FailWith) {
            throw AlertMailException(*FailWith);
        }
        const std::lock_guard lock(mutex_);
        mails_.push_back({channel.SmtpServer.value_or(""), std::move(password), std::move(subject), std::move(body)});
        co_return;
    }

    [[nodiscard]] std::vector<Mail> Mails() const {
        const std::lock_guard lock(mutex_);
        return mails_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Mail> mails_;
};

// A certificate authority for the test run, trusted by the senders the tests make through a CA
// file of its own, and a leaf for 127.0.0.1 that the tests' webhook servers present.
class WebhookFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { root_ = std::make_unique<core::http::testing::TrustedTestRoot>(); }
    static void TearDownTestSuite() { root_.reset(); }

    static std::filesystem::path CaFile() { return root_->CaFile(); }
    static core::http::testing::TestIdentity Leaf() {
        return root_->Authority().Issue({.CommonName = "127.0.0.1", .DnsNames = {}, .IpAddresses = {"127.0.0.1"}});
    }
    static core::http::HttpClientOptions TrustingTestRoot() {
        core::http::HttpClientOptions options;
        options.CaFile = CaFile();
        return options;
    }

    static inline std::unique_ptr<core::http::testing::TrustedTestRoot> root_;
    core::Runtime runtime_;
};

}  // namespace wrenhold::monitor::alerts::testing
