#include "app/ViewModels/MonitorCardViewModel.h"

#include "app/ViewModels/OpenCommand.h"
#include "common/Commands/AsyncCommand.h"

namespace wrenhold::desktop {

MonitorCardViewModel::MonitorCardViewModel(OpenAction open, MonitorRowViewModel* row, QList<QPointF> points,
                                           QString response, QObject* parent)
    : ViewModelBase(parent),
      open_(std::move(open)),
      row_(row),
      points_(std::move(points)),
      response_(std::move(response)) {}

MonitorCardViewModel::~MonitorCardViewModel() = default;

AsyncCommand* MonitorCardViewModel::OpenCommand() {
    if (!openCommand_) {
        openCommand_ = MakeOpenCommand([this] {
            if (row_) open_(row_);
        });
    }
    return openCommand_.get();
}

void MonitorCardViewModel::ShowLine(QList<QPointF> points, QString response) {
    SetProperty(points_, std::move(points), &MonitorCardViewModel::pointsChanged);
    SetProperty(response_, std::move(response), &MonitorCardViewModel::responseChanged);
}

}  // namespace wrenhold::desktop
