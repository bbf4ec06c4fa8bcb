#pragma once

#include <stdexcept>
#include <string>

// How a line connection fails, by kind, so that the probes can word each kind as their results
// require. Each message is the system's or the TLS layer's own reason, without the probe's framing.
namespace wrenhold::ondrel {

// The connection could not be opened: the name did not resolve, or the host refused or could not be
// reached.
class LineConnectException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The TLS handshake failed: the certificate was refused, or client and server agreed on no protocol.
class LineTlsException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The open connection broke: it was reset, or it closed in the middle of a handshake or a write.
class LineBrokenException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace wrenhold::ondrel
