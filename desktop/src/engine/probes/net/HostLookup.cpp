#include "engine/probes/net/HostLookup.h"

#include "core/runtime/OperationCanceledException.h"

// GCC 12 reports false null dereferences in Asio's executors once they are inlined into our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/any_completion_handler.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/system/system_error.hpp>
#pragma GCC diagnostic pop

#include <memory>
#include <mutex>
#include <optional>

namespace wrenhold::ondrel {

namespace {

using boost::asio::ip::tcp;
using Endpoints = std::vector<tcp::endpoint>;
using Completion = boost::asio::any_completion_handler<void(std::exception_ptr, Endpoints)>;

// One look-up: it completes its awaiting coroutine exactly once, with the resolver's answer or with
// the cancellation, whichever comes first. The resolver's pending answer keeps it alive.
class Lookup : public std::enable_shared_from_this<Lookup> {
public:
    Lookup(Completion completion, boost::asio::any_io_executor resume)
        : completion_(std::move(completion)), resume_(resume), resolver_(resume) {}

    void Start(const std::string& host, std::uint16_t port, const core::CancelToken& token) {
        const std::weak_ptr<Lookup> weak = weak_from_this();
        registration_ = token.Register([weak, token] {
            if (const auto self = weak.lock()) {
                self->Complete(std::make_exception_ptr(core::OperationCanceledException(token)), {});
            }
        });
        resolver_.async_resolve(host, std::to_string(port), tcp::resolver::numeric_service,
                                [self = shared_from_this()](const boost::system::error_code& error,
                                                            const tcp::resolver::results_type& results) {
                                    if (error) {
                                        self->Complete(std::make_exception_ptr(boost::system::system_error(error)), {});
                                        return;
                                    }
                                    Endpoints endpoints;
                                    for (const auto& entry : results) endpoints.push_back(entry.endpoint());
                                    if (endpoints.empty()) {
                                        self->Complete(std::make_exception_ptr(boost::system::system_error(
                                                           boost::asio::error::host_not_found)),
                                                       {});
                                    } else {
                                        self->Complete(nullptr, std::move(endpoints));
                                    }
                                });
    }

private:
    void Complete(std::exception_ptr failure, Endpoints endpoints) {
        std::optional<Completion> completion;
        {
            const std::lock_guard lock(mutex_);
            completion.swap(completion_);
        }
        if (completion) {
            // The coroutine resumes on its own executor, never on the thread that completes it.
            boost::asio::post(resume_, [completion = std::move(*completion), failure,
                                        endpoints = std::move(endpoints)]() mutable {
                std::move(completion)(failure, std::move(endpoints));
            });
        }
    }

    std::mutex mutex_;
    std::optional<Completion> completion_;
    boost::asio::any_io_executor resume_;
    tcp::resolver resolver_;
    core::CancelRegistration registration_;
};

}  // namespace

boost::asio::awaitable<Endpoints> ResolveEndpointsAsync(std::string host, std::uint16_t port,
                                                        core::CancelToken cancel) {
    cancel.ThrowIfCancellationRequested();
    boost::system::error_code notAnAddress;
    const auto literal = boost::asio::ip::make_address(host, notAnAddress);
    if (!notAnAddress) co_return Endpoints{tcp::endpoint(literal, port)};

    auto resume = co_await boost::asio::this_coro::executor;
    // Named, not written inside the co_await: GCC 12 destroys such a lambda twice.
    auto start = [&](Completion completion) {
        std::make_shared<Lookup>(std::move(completion), std::move(resume))->Start(host, port, cancel);
    };
    co_return co_await boost::asio::async_initiate<const boost::asio::use_awaitable_t<>&,
                                                   void(std::exception_ptr, Endpoints)>(std::move(start),
                                                                                        boost::asio::use_awaitable);
}

boost::asio::awaitable<boost::asio::ip::address> ResolveHostAsync(std::string host, core::CancelToken cancel) {
    const Endpoints endpoints = co_await ResolveEndpointsAsync(std::move(host), 0, std::move(cancel));
    co_return endpoints.front().address();
}

}  // namespace wrenhold::ondrel
