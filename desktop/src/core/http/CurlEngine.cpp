#include "core/http/CurlEngine.h"

#include "core/http/CurlErrors.h"
#include "core/http/HttpTransfer.h"

#include <mutex>
#include <new>
#include <stdexcept>

namespace wrenhold::core::http::detail {

namespace {

void StartCurl() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            throw std::runtime_error("libcurl could not be started.");
        }
    });
}

CURLM* NewMulti() {
    StartCurl();
    CURLM* multi = curl_multi_init();
    if (multi == nullptr) {
        throw std::bad_alloc();
    }
    return multi;
}

// How long the thread sleeps when curl has nothing to wait for; commands wake it sooner.
constexpr int IdlePollMilliseconds = 1000;

}  // namespace

CurlEngine::CurlEngine() : multi_(NewMulti(), curl_multi_cleanup), thread_([this] { Run(); }) {}

CurlEngine::~CurlEngine() { Stop(); }

void CurlEngine::Start(std::shared_ptr<HttpTransfer> transfer) {
    {
        const std::lock_guard lock(mutex_);
        if (stopping_) {
            throw ClosedClientFailure();
        }
        commands_.push_back(Command{CommandKind::Start, std::move(transfer)});
    }
    curl_multi_wakeup(multi_.get());
}

void CurlEngine::Abandon(std::shared_ptr<HttpTransfer> transfer) { Post(Command{CommandKind::Abandon, std::move(transfer)}); }

void CurlEngine::Resume(std::shared_ptr<HttpTransfer> transfer) { Post(Command{CommandKind::Resume, std::move(transfer)}); }

void CurlEngine::Post(Command command) {
    {
        const std::lock_guard lock(mutex_);
        if (stopping_) {
            return;
        }
        commands_.push_back(std::move(command));
    }
    curl_multi_wakeup(multi_.get());
}

void CurlEngine::Stop() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    curl_multi_wakeup(multi_.get());
    if (thread_.joinable()) {
        thread_.join();
    }
}

void CurlEngine::Run() {
    for (;;) {
        std::vector<Command> commands;
        bool stopping = false;
        {
            const std::lock_guard lock(mutex_);
            commands.swap(commands_);
            stopping = stopping_;
        }
        if (stopping) {
            for (const Command& command : commands) {
                if (command.Kind == CommandKind::Start) {
                    command.Transfer->FinishClosed();
                }
            }
            CloseAll();
            return;
        }
        for (const Command& command : commands) {
            Apply(command);
        }
        int running = 0;
        curl_multi_perform(multi_.get(), &running);
        CompleteFinished();
        curl_multi_poll(multi_.get(), nullptr, 0, IdlePollMilliseconds, nullptr);
    }
}

void CurlEngine::Apply(const Command& command) {
    CURL* easy = command.Transfer->Easy();
    switch (command.Kind) {
    case CommandKind::Start:
        tlsChecks_.Add(command.Transfer->Tls());
        if (curl_multi_add_handle(multi_.get(), easy) == CURLM_OK) {
            active_.emplace(easy, command.Transfer);
        } else {
            tlsChecks_.Remove(command.Transfer->Tls());
            command.Transfer->Finish(CURLE_FAILED_INIT);
        }
        break;
    case CommandKind::Abandon:
        // A transfer that has already ended has no handle any more and is not active.
        if (active_.contains(easy)) {
            Remove(easy, CURLE_ABORTED_BY_CALLBACK);
        }
        break;
    case CommandKind::Resume:
        if (active_.contains(easy)) {
            curl_easy_pause(easy, CURLPAUSE_CONT);
        }
        break;
    }
}

void CurlEngine::CompleteFinished() {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_.get(), &left)) {
        if (message->msg == CURLMSG_DONE) {
            Remove(message->easy_handle, message->data.result);
        }
    }
}

void CurlEngine::Remove(CURL* easy, CURLcode result) {
    auto node = active_.extract(easy);
    if (node.empty()) {
        return;
    }
    const std::shared_ptr<HttpTransfer> transfer = std::move(node.mapped());
    // Removing a transfer that has not ended closes its connection; a finished one goes back to the pool.
    curl_multi_remove_handle(multi_.get(), easy);
    tlsChecks_.Remove(transfer->Tls());
    transfer->Finish(result);
}

void CurlEngine::CloseAll() {
    for (auto& [easy, transfer] : active_) {
        curl_multi_remove_handle(multi_.get(), easy);
        tlsChecks_.Remove(transfer->Tls());
        transfer->FinishClosed();
    }
    active_.clear();
}

}  // namespace wrenhold::core::http::detail
