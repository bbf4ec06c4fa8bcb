#pragma once

#include "qtsupport/EventLoop.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace wrenhold::testing {

// How a task started by Start ended; a task without a value keeps true as its value.
template <typename T>
struct Outcome {
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> Value;
    std::exception_ptr Failure;
    bool Done = false;
};

template <typename T>
QCoro::Task<> Capture(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> outcome) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            outcome->Value.emplace(true);
        } else {
            outcome->Value.emplace(co_await std::move(task));
        }
    } catch (...) {
        outcome->Failure = std::current_exception();
    }
    outcome->Done = true;
}

// Starts the task on the Qt thread; it goes on while the test processes events.
template <typename T>
std::shared_ptr<Outcome<T>> Start(QCoro::Task<T> task) {
    auto outcome = std::make_shared<Outcome<T>>();
    static_cast<void>(Capture(std::move(task), outcome));
    return outcome;
}

// Processes events until the task has ended; gives its value or rethrows its failure.
template <typename T>
T Finish(const std::shared_ptr<Outcome<T>>& outcome) {
    if (!ProcessEventsUntil([&] { return outcome->Done; })) {
        throw std::runtime_error("The task did not end in time.");
    }
    if (outcome->Failure) std::rethrow_exception(outcome->Failure);
    if constexpr (!std::is_void_v<T>) {
        return std::move(*outcome->Value);
    }
}

template <typename T>
T Await(QCoro::Task<T> task) {
    return Finish(Start(std::move(task)));
}

}  // namespace wrenhold::testing
