#include "common/ViewModels/UpdateViewModel.h"

#include "common/Async/RuntimeBridge.h"

#include <fmt/format.h>

#include <array>
#include <chrono>
#include <string>
#include <string_view>
#include <utility>

namespace wrenhold::desktop {
namespace {

using core::updates::UpdateCheckResult;

constexpr std::array<std::string_view, 12> MonthNames = {"January", "February", "March",     "April",
                                                         "May",     "June",     "July",      "August",
                                                         "September", "October", "November", "December"};

// "d MMMM yyyy" in the invariant culture: 5 March 2026.
std::string DateText(const std::chrono::year_month_day& date) {
    return fmt::format("{} {} {:04}", static_cast<unsigned>(date.day()),
                       MonthNames.at(static_cast<unsigned>(date.month()) - 1), static_cast<int>(date.year()));
}

}  // namespace

UpdateViewModel::UpdateViewModel(core::Runtime& runtime, core::updates::UpdateClient client, QString text,
                                 QObject* parent)
    : ViewModelBase(parent), runtime_(runtime), client_(std::make_shared<const core::updates::UpdateClient>(std::move(client))), text_(std::move(text)) {}

QString UpdateViewModel::DownloadPage() {
    return QString::fromUtf8(core::updates::UpdateClient::DownloadPage);
}

QString UpdateViewModel::CheckingText(const core::updates::UpdateClient& client) {
    return QStringLiteral("Checking %1...").arg(QString::fromStdString(client.FeedHost()));
}

QCoro::Task<> UpdateViewModel::CheckAsync(core::CancelToken token) {
    SetProperty(isBusy_, true, &UpdateViewModel::isBusyChanged);
    try {
        const UpdateCheckResult result =
            co_await RunOnRuntimeAsync(*this, runtime_, KeepingAlive(client_, client_->CheckAsync(token)), token);
        SetProperty(text_, TextOf(result), &UpdateViewModel::textChanged);
        SetProperty(canDownload_, result.IsNewer, &UpdateViewModel::canDownloadChanged);
    } catch (...) {
        SetProperty(isBusy_, false, &UpdateViewModel::isBusyChanged);
        throw;
    }
    SetProperty(isBusy_, false, &UpdateViewModel::isBusyChanged);
}

QString UpdateViewModel::TextOf(const UpdateCheckResult& result) {
    std::string text;
    if (!result.Ok) {
        text = result.Problem.value_or("The check for updates failed.");
    } else if (!result.IsNewer) {
        text = fmt::format("You have Wrenhold {}, the latest.", result.Running);
    } else {
        const std::string released = result.Date ? ", released " + DateText(*result.Date) : std::string();
        text = fmt::format("Wrenhold {} is out{}. You have {}.", result.Latest.value_or(std::string()), released,
                           result.Running);
    }
    return QString::fromStdString(text);
}

}  // namespace wrenhold::desktop
