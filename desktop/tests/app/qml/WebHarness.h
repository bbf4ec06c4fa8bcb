#pragma once

#include "core/http/TestHttpServer.h"

#include <QObject>
#include <QString>

namespace wrenhold::testing {

// A web server on loopback for the QML tests that counts the connections made to it: a form that
// read a name holding <img src=...> as markup would fetch the picture from it.
class WebHarness : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString server READ server CONSTANT)
    Q_PROPERTY(int fetched READ fetched)

public:
    WebHarness()
        : web_([](core::http::testing::ServerExchange& exchange) -> boost::asio::awaitable<void> {
              co_await exchange.WriteAsync(core::http::testing::Answer(200, "OK", "not a picture"));
          }) {}

    [[nodiscard]] QString server() const { return QString::fromStdString(web_.Url("/")); }
    // Connections made to the server.
    [[nodiscard]] int fetched() const { return web_.Accepts(); }

private:
    core::http::testing::TestHttpServer web_;
};

}  // namespace wrenhold::testing
