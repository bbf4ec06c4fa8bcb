#pragma once

#include "app/ViewModels/MonitorRowViewModel.h"
#include "common/ViewModels/ViewModelBase.h"

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

// The generated meta-object code needs the whole command type for the property.
Q_MOC_INCLUDE("common/Commands/AsyncCommand.h")

namespace wrenhold::desktop {

class AsyncCommand;

// One monitor's card on the overview: the row it shows (state, name and lines come from the row, so
// a check updates the card in place), the response-time line and the newest response time.
class MonitorCardViewModel : public ViewModelBase {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A card comes from the overview.")
    Q_PROPERTY(wrenhold::desktop::MonitorRowViewModel* row READ Row CONSTANT)
    Q_PROPERTY(QList<QPointF> points READ Points NOTIFY pointsChanged)
    Q_PROPERTY(bool hasLine READ HasLine NOTIFY pointsChanged)
    Q_PROPERTY(QString response READ Response NOTIFY responseChanged)
    Q_PROPERTY(wrenhold::desktop::AsyncCommand* openCommand READ OpenCommand CONSTANT)

public:
    // Opens the monitor page of the row.
    using OpenAction = std::function<void(MonitorRowViewModel*)>;

    MonitorCardViewModel(OpenAction open, MonitorRowViewModel* row, QList<QPointF> points, QString response,
                         QObject* parent = nullptr);
    ~MonitorCardViewModel() override;

    // The row belongs to the main window's list; null once that list has dropped it.
    [[nodiscard]] MonitorRowViewModel* Row() const { return row_; }
    [[nodiscard]] const QList<QPointF>& Points() const noexcept { return points_; }
    [[nodiscard]] bool HasLine() const noexcept { return points_.size() > 1; }
    // The newest response time in words, or "-".
    [[nodiscard]] QString Response() const { return response_; }
    // Made on first use.
    [[nodiscard]] AsyncCommand* OpenCommand();

    // Shows a new response-time line and newest response time on the same card.
    void ShowLine(QList<QPointF> points, QString response);

signals:
    void pointsChanged();
    void responseChanged();

private:
    OpenAction open_;
    QPointer<MonitorRowViewModel> row_;
    QList<QPointF> points_;
    QString response_;
    std::unique_ptr<AsyncCommand> openCommand_;
};

}  // namespace wrenhold::desktop
