#pragma once

#include "app/ViewModels/DetailRowViewModel.h"
#include "app/ViewModels/StateItemViewModel.h"

#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace wrenhold::ondrel {
struct OndrelCheck;
struct StoredCheck;
}  // namespace wrenhold::ondrel

namespace wrenhold::desktop {

// One check in the monitor page's table, made here or stored by the collector. Never changes once
// made.
class CheckRowViewModel : public StateItemViewModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A check row comes from the monitor page.")
    Q_PROPERTY(bool up READ Up CONSTANT)
    Q_PROPERTY(QString summary READ Summary CONSTANT)
    Q_PROPERTY(QString error READ Error CONSTANT)
    Q_PROPERTY(bool hasError READ HasError CONSTANT)
    Q_PROPERTY(QVariantList details READ DetailList CONSTANT)
    Q_PROPERTY(bool hasDetails READ HasDetails CONSTANT)
    Q_PROPERTY(QString when READ When CONSTANT)
    Q_PROPERTY(QString response READ Response CONSTANT)
    Q_PROPERTY(QString expiry READ Expiry CONSTANT)
    Q_PROPERTY(QString from READ From CONSTANT)

public:
    using Time = std::chrono::system_clock::time_point;

    // What a row shows of one check.
    struct Facts {
        Time CheckedUtc{};
        monitor::HealthState State = monitor::HealthState::Ok;
        bool Up = false;
        std::optional<double> ResponseMs{};
        std::optional<std::int32_t> DaysLeft{};
        QString Summary;
        QString Error;  // null without one
        std::vector<DetailRowViewModel> Details;
        QString Location;  // null without one
        bool Here = false;  // made on this computer
    };

    explicit CheckRowViewModel(Facts facts, QObject* parent = nullptr);

    // The row of a check made here.
    [[nodiscard]] static std::unique_ptr<CheckRowViewModel> Of(const ondrel::OndrelCheck& check);
    // The row of a stored check; a check made in a maintenance window says so before its details.
    [[nodiscard]] static std::unique_ptr<CheckRowViewModel> Of(const ondrel::StoredCheck& stored);

    [[nodiscard]] Time CheckedUtc() const noexcept { return facts_.CheckedUtc; }
    [[nodiscard]] bool Up() const noexcept { return facts_.Up; }
    [[nodiscard]] const std::optional<double>& ResponseMs() const noexcept { return facts_.ResponseMs; }
    [[nodiscard]] const std::optional<std::int32_t>& DaysLeft() const noexcept { return facts_.DaysLeft; }
    [[nodiscard]] QString Summary() const { return facts_.Summary; }
    [[nodiscard]] QString Error() const { return facts_.Error; }
    [[nodiscard]] const std::vector<DetailRowViewModel>& Details() const noexcept { return facts_.Details; }
    [[nodiscard]] QVariantList DetailList() const { return DetailRowViewModel::ToList(facts_.Details); }
    [[nodiscard]] QString Location() const { return facts_.Location; }
    [[nodiscard]] bool Here() const noexcept { return facts_.Here; }

    [[nodiscard]] bool HasError() const { return !facts_.Error.trimmed().isEmpty(); }
    [[nodiscard]] bool HasDetails() const noexcept { return !facts_.Details.empty(); }
    // The local date and time of the check.
    [[nodiscard]] QString When() const { return when_; }
    // "250 ms", or empty without a response time.
    [[nodiscard]] QString Response() const { return response_; }
    // "Expires in 12 days", or empty without an expiry.
    [[nodiscard]] QString Expiry() const { return expiry_; }
    // "here", the collector's location, or "the collector".
    [[nodiscard]] QString From() const;

private:
    Facts facts_;
    QString when_;
    QString response_;
    QString expiry_;
};

}  // namespace wrenhold::desktop
