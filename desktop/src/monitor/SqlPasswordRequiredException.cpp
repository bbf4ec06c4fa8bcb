#include "monitor/SqlPasswordRequiredException.h"

#include <utility>

namespace wrenhold::monitor {
namespace {

std::string MessageFor(const std::string& server, const std::string& userName, bool wasRefused) {
    if (wasRefused) {
        return "SQL Server refused the password for " + userName + " on " + server + ". Enter it again.";
    }
    return "Enter the password for " + userName + " on " + server + ".";
}

}  // namespace

SqlPasswordRequiredException::SqlPasswordRequiredException(std::string server, std::string userName,
                                                           bool wasRefused, std::exception_ptr inner)
    : core::UserException(MessageFor(server, userName, wasRefused), std::move(inner)),
      server_(std::move(server)),
      userName_(std::move(userName)),
      wasRefused_(wasRefused) {}

}  // namespace wrenhold::monitor
