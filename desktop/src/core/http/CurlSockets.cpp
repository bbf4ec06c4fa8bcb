#include "core/http/CurlSockets.h"

#include <sys/socket.h>

namespace wrenhold::core::http::detail {

curl_socket_t OpenCloseOnExecSocket(void* /*unused*/, curlsocktype /*purpose*/, curl_sockaddr* address) {
    // curl reads errno itself when this fails, as it does after its own socket().
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

}  // namespace wrenhold::core::http::detail
