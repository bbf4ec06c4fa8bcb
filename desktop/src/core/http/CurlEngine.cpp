#include "core/http/CurlEngine.h"

#include "core/http/CurlErrors.h"
#include "core/http/HttpTransfer.h"

#include <algorithm>
#include <limits>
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

// curl's own default grows the pool's size with the transfers attached at the moment: four idle
// connections per running transfer. A client whose transfers run a few at a time over many servers
// would then close each server's connection before its turn comes again, so the size is set.
void SetKept(CURLM* multi, std::size_t count) {
    const long kept = static_cast<long>(std::min<std::size_t>(count, std::numeric_limits<long>::max()));
    curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, kept);
}

CURLM* NewMulti(std::size_t keptConnections) {
    StartCurl();
    CURLM* multi = curl_multi_init();
    if (multi == nullptr) {
        throw std::bad_alloc();
    }
    SetKept(multi, keptConnections);
    return multi;
}

// How long the thread sleeps when curl has nothing to wait for; commands wake it sooner.
constexpr int IdlePollMilliseconds = 1000;

}  // namespace

CurlEngine::CurlEngine(std::size_t keptConnections)
    : multi_(NewMulti(keptConnections), curl_multi_cleanup), thread_([this] { Run(); }) {}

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

void CurlEngine::Keep(std::size_t keptConnections) {
    Post(Command{CommandKind::Keep, nullptr, keptConnections});
}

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
    // A Keep command concerns no transfer.
    CURL* easy = command.Transfer ? command.Transfer->Easy() : nullptr;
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
    case CommandKind::Keep:
        SetKept(multi_.get(), command.Count);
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
