#pragma once

#include "core/http/TestCertificates.h"
#include "core/http/TestHttpServer.h"
#include "core/runtime/CancelToken.h"
#include "core/runtime/Runtime.h"
#include "engine/probes/OndrelProber.h"
#include "engine/project/OndrelCheck.h"
#include "engine/project/OndrelMonitor.h"
#include "engine/project/OndrelSecrets.h"
#include "support/MemorySecretStore.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace wrenhold::ondrel::testing {

// An answer with the status and the header, written outside the coroutines that send it: GCC 12
// cannot build a header from literals inside a co_await expression.
inline std::string AnswerWith(int status, std::string_view reason, std::string name, std::string value,
                              std::string_view body = "") {
    return core::http::testing::Answer(status, reason, body, {core::http::HttpHeader{std::move(name), std::move(value)}});
}

// A prober over an in-memory secret store whose HTTP probes trust the test root, and the runtime
// its checks run on.
class ProberTest : public ::testing::Test {
protected:
    static OndrelMonitor Url(std::string address, std::string name = "Site") {
        return OndrelMonitor{.Name = std::move(name), .Kind = OndrelKind::Url, .Address = std::move(address)};
    }

    void SavePassword(const OndrelMonitor& monitor, const std::string& password) {
        store_.Set(OndrelSecrets::Key(monitor.Name), password);
    }

    OndrelCheck Check(const OndrelMonitor& monitor, core::CancelToken cancel = {}) {
        return runtime_.RunSync(prober_.CheckAsync(monitor, cancel));
    }

    // The value of the check's detail with the name, or none.
    static std::optional<std::string> Detail(const OndrelCheck& check, std::string_view name) {
        if (!check.Details) {
            return std::nullopt;
        }
        for (const CheckDetail& detail : *check.Details) {
            if (detail.Name == name) {
                return detail.Value;
            }
        }
        return std::nullopt;
    }

    // Every text of the check that a person or a log may see.
    static std::string AllText(const OndrelCheck& check) {
        std::string all = check.Summary + "\n" + check.Error.value_or("");
        if (check.Details) {
            for (const CheckDetail& detail : *check.Details) {
                all += "\n" + detail.Name.value_or("") + ": " + detail.Value.value_or("");
            }
        }
        return all;
    }

    core::Runtime runtime_;
    core::http::testing::TrustedTestRoot root_;
    wrenhold::testing::MemorySecretStore store_;
    OndrelProber prober_{runtime_, OndrelProberOptions{
        .Clock = {}, .Store = &store_, .ProjectFile = "shop.ondrel.json", .Service = std::nullopt, .CaFile = root_.CaFile()}};
};

}  // namespace wrenhold::ondrel::testing
