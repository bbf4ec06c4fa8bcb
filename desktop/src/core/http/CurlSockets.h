#pragma once

#include <curl/curl.h>

namespace wrenhold::core::http::detail {

// A transfer's CURLOPT_OPENSOCKETFUNCTION: opens the socket curl asks for close-on-exec in the same
// call, so that a child process started on any thread, even while the socket is being opened,
// never inherits a connection of the pool (which would keep it open after the client closes it).
curl_socket_t OpenCloseOnExecSocket(void* unused, curlsocktype purpose, curl_sockaddr* address);

}  // namespace wrenhold::core::http::detail
