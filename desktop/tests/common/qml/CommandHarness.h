#pragma once

#include "common/Commands/AsyncCommand.h"
#include "qtsupport/Gate.h"

#include <QObject>

namespace wrenhold::testing {

// A command for the QML tests, whose run waits until the test calls finish().
class CommandHarness : public QObject {
    Q_OBJECT
    Q_PROPERTY(wrenhold::desktop::AsyncCommand* command READ command CONSTANT)
    Q_PROPERTY(int runs READ runs NOTIFY runsChanged)

public:
    CommandHarness()
        : command_(
              [this] {
                  ++runs_;
                  emit runsChanged();
                  return gate_.PassAsync();
              },
              [](const std::exception_ptr&) {}, {}, this) {}

    [[nodiscard]] desktop::AsyncCommand* command() noexcept { return &command_; }
    [[nodiscard]] int runs() const noexcept { return runs_; }
    Q_INVOKABLE void finish() { gate_.Open(); }

signals:
    void runsChanged();

private:
    Gate gate_;
    desktop::AsyncCommand command_;
    int runs_ = 0;
};

}  // namespace wrenhold::testing
