#pragma once

#include "core/http/TlsVerification.h"

#include <curl/curl.h>

#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace wrenhold::core::http::detail {

class HttpTransfer;

// Drives every transfer of one client: one libcurl multi handle (and so one connection pool) and
// one thread that owns it.
//
// Why a thread of its own rather than curl's socket callbacks on Asio descriptors: a multi handle
// must only ever be touched by one thread at a time, and curl's socket callbacks hand out sockets
// that curl opens and closes behind our back, which Asio descriptors would have to track exactly
// (including ones closed inside a callback). One thread that loops on curl_multi_poll and is woken
// by curl_multi_wakeup keeps every curl call on that thread with no such bookkeeping; the coroutines
// only exchange commands and data with it under a lock, so no I/O thread ever blocks on curl.
class CurlEngine {
public:
    // `keptConnections` (at least one) is how many idle connections the pool keeps.
    explicit CurlEngine(std::size_t keptConnections);
    CurlEngine(const CurlEngine&) = delete;
    CurlEngine& operator=(const CurlEngine&) = delete;
    ~CurlEngine();

    // Hands a prepared transfer over. Throws HttpException once the engine has stopped.
    void Start(std::shared_ptr<HttpTransfer> transfer);
    // Ends a transfer that is under way, closing its connection; does nothing once it has ended.
    void Abandon(std::shared_ptr<HttpTransfer> transfer);
    // Lets a transfer whose reader has caught up receive again.
    void Resume(std::shared_ptr<HttpTransfer> transfer);
    // Changes how many idle connections the pool keeps from now on.
    void Keep(std::size_t keptConnections);

    // Ends every transfer still under way and joins the thread. Later commands are ignored and
    // later starts fail.
    void Stop();

private:
    enum class CommandKind { Start, Abandon, Resume, Keep };
    struct Command {
        CommandKind Kind;
        std::shared_ptr<HttpTransfer> Transfer;
        // The number of a Keep command.
        std::size_t Count = 0;
    };

    void Post(Command command);
    void Run();
    void Apply(const Command& command);
    void CompleteFinished();
    void Remove(CURL* easy, CURLcode result);
    void CloseAll();

    std::mutex mutex_;
    std::vector<Command> commands_;
    bool stopping_ = false;
    // The certificate checks of the active transfers. The TLS contexts of pooled connections point
    // here, so it is declared before the multi handle and outlives its pool.
    TlsChecks tlsChecks_;
    std::unique_ptr<CURLM, CURLMcode (*)(CURLM*)> multi_;
    // The transfers attached to the multi handle; touched only by the thread.
    std::unordered_map<CURL*, std::shared_ptr<HttpTransfer>> active_;
    std::thread thread_;
};

}  // namespace wrenhold::core::http::detail
