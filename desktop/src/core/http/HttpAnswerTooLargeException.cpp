#include "core/http/HttpAnswerTooLargeException.h"

#include <curl/curl.h>
#include <fmt/format.h>

namespace wrenhold::core::http {
namespace {

// "16 MB", "64 KB", "1000 bytes": the largest binary unit the size is a whole number of.
std::string SizeWords(std::size_t bytes) {
    constexpr std::size_t Kilo = 1024;
    if (bytes >= Kilo * Kilo && bytes % (Kilo * Kilo) == 0) return fmt::format("{} MB", bytes / (Kilo * Kilo));
    if (bytes >= Kilo && bytes % Kilo == 0) return fmt::format("{} KB", bytes / Kilo);
    return fmt::format("{} {}", bytes, bytes == 1 ? "byte" : "bytes");
}

std::string Message(const std::string& host, std::size_t limit) {
    const std::string who = host.empty() ? std::string("The server") : host;
    return fmt::format("{} sent an answer larger than {}, more than this request ever takes. Check the address it is reached at.",
                       who, SizeWords(limit));
}

}  // namespace

HttpAnswerTooLargeException::HttpAnswerTooLargeException(const std::string& host, std::size_t limit)
    : HttpException(Message(host, limit), static_cast<int>(CURLE_FILESIZE_EXCEEDED)), limit_(limit) {}

}  // namespace wrenhold::core::http
