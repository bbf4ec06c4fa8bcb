#pragma once

#include "core/runtime/CancelToken.h"
#include "core/runtime/OperationCanceledException.h"
#include "core/secrets/ISecretStorage.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

namespace wrenhold::core::testing {

// The blob of an in-memory storage, shared by every storage made over it (as the user's one
// keyring item is shared by every store object), with switches that make each step fail, and one
// that makes the keyring stop answering.
struct FakeBlob {
    enum class Failure { None, Error, OutOfMemory, Mistake };

    std::mutex Lock;
    std::optional<std::string> Blob;
    int Reads = 0;
    int Writes = 0;
    int Clears = 0;
    Failure ReadFails = Failure::None;
    Failure WriteFails = Failure::None;
    Failure ClearFails = Failure::None;

    // While set, every step waits for an answer that never comes, until its token is cancelled.
    std::atomic<bool> Silent = false;
    // The steps waiting for an answer right now.
    std::atomic<int> Waiting = 0;

    static void Raise(Failure failure, const char* step) {
        switch (failure) {
            case Failure::None:
                return;
            case Failure::OutOfMemory:
                throw std::bad_alloc();
            case Failure::Error:
                throw std::runtime_error(std::string("The keyring refused to ") + step + ".");
            case Failure::Mistake:
                throw std::logic_error(std::string("The storage was asked to ") + step + " out of turn.");
        }
    }

    // Waits, as a call to a keyring that does not answer does, until the token is cancelled, then
    // throws as the real storage does.
    void AwaitAnswer(const CancelToken& token) {
        if (!Silent) {
            return;
        }
        ++Waiting;
        while (!token.IsCancellationRequested()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        --Waiting;
        throw OperationCanceledException(token);
    }
};

// A storage over a FakeBlob. Each step gives other threads a chance to run in the middle of a
// read-change-write, so updates that are not serialised get lost.
class FakeSecretStorage final : public ISecretStorage {
public:
    explicit FakeSecretStorage(std::shared_ptr<FakeBlob> blob) : blob_(std::move(blob)) {}

    std::optional<std::string> Read(const CancelToken& token) override {
        std::this_thread::yield();
        blob_->AwaitAnswer(token);
        const std::lock_guard guard(blob_->Lock);
        ++blob_->Reads;
        FakeBlob::Raise(blob_->ReadFails, "read");
        return blob_->Blob;
    }

    void Write(std::string_view blob, const CancelToken& token) override {
        std::this_thread::yield();
        blob_->AwaitAnswer(token);
        const std::lock_guard guard(blob_->Lock);
        FakeBlob::Raise(blob_->WriteFails, "write");
        ++blob_->Writes;
        blob_->Blob = std::string(blob);
    }

    void Clear(const CancelToken& token) override {
        std::this_thread::yield();
        blob_->AwaitAnswer(token);
        const std::lock_guard guard(blob_->Lock);
        FakeBlob::Raise(blob_->ClearFails, "clear");
        ++blob_->Clears;
        blob_->Blob.reset();
    }

private:
    std::shared_ptr<FakeBlob> blob_;
};

}  // namespace wrenhold::core::testing
