#pragma once

#include <string.h>  // explicit_bzero, which the compiler may not drop as a dead store

#include <utility>

namespace wrenhold::core {

// Overwrites a contiguous container's elements with zeros, for buffers that held a password or token.
template <typename Container>
void Wipe(Container& buffer) noexcept {
    if (!buffer.empty()) explicit_bzero(buffer.data(), buffer.size() * sizeof(*buffer.data()));
}

// Owns a buffer that holds a secret and wipes it when destroyed, whichever way its owner ends.
template <typename Container>
class Wiped {
public:
    explicit Wiped(Container buffer) noexcept : buffer_(std::move(buffer)) {}
    Wiped(Wiped&& other) noexcept : buffer_(std::move(other.buffer_)) { Wipe(other.buffer_); }
    Wiped& operator=(Wiped&&) = delete;
    Wiped(const Wiped&) = delete;
    Wiped& operator=(const Wiped&) = delete;
    ~Wiped() { Wipe(buffer_); }

    [[nodiscard]] Container& Get() noexcept { return buffer_; }
    [[nodiscard]] const Container& Get() const noexcept { return buffer_; }

private:
    Container buffer_;
};

}  // namespace wrenhold::core
