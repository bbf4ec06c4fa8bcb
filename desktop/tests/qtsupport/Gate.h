#pragma once

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QObject>

#include <stdexcept>

namespace wrenhold::testing {

// Holds a test's coroutine until the test opens the gate, so that the test can look at what happens
// while the coroutine waits. Opening queues the waiters' resumption: they go on when the Qt thread
// next processes its events (Passed counts those that did).
class Gate : public QObject {
    Q_OBJECT

public:
    // Waits for the gate, then ends as `failure` says when it is not empty.
    QCoro::Task<> PassAsync(const char* failure = nullptr) {
        const QByteArray message = failure;
        co_await qCoro(this, &Gate::opened);
        ++passed_;
        if (!message.isEmpty()) {
            throw std::runtime_error(message.toStdString());
        }
    }

    void Open() { emit opened(); }
    [[nodiscard]] int Passed() const noexcept { return passed_; }

signals:
    void opened();

private:
    int passed_ = 0;
};

}  // namespace wrenhold::testing
