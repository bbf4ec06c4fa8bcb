#include "engine/probes/dns/DnsPeer.h"

#include "core/io/FileIo.h"
#include "core/text/Text.h"

#include <cstdlib>
#include <filesystem>

namespace wrenhold::ondrel::testing {

DnsPeer::DnsPeer() {
    const char* folder = std::getenv("WRENHOLD_DNS_PEER");
    if (folder == nullptr) {
        unavailable_ = "run through CTest, whose fixture DnsPeer starts the DNS server (desktop/tests/peers/dns-peer).";
        return;
    }
    const std::filesystem::path path(folder);
    if (std::filesystem::exists(path / "unavailable")) {
        unavailable_ = std::string(text::Trim(core::ReadFileBytes(path / "unavailable")));
    } else if (std::filesystem::exists(path / "port")) {
        resolver_ = "127.0.0.1:" + std::string(text::Trim(core::ReadFileBytes(path / "port")));
    } else {
        unavailable_ = "the DNS server's folder " + path.string() + " holds neither its port nor why it did not start.";
    }
}

}  // namespace wrenhold::ondrel::testing
