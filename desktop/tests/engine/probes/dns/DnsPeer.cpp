#include "engine/probes/dns/DnsPeer.h"

#include "core/io/FileIo.h"
#include "core/text/Text.h"

#include <cstdlib>
#include <filesystem>

namespace wrenhold::ondrel::testing {

DnsPeer::DnsPeer() {
    const char* peers = std::getenv("WRENHOLD_ENGINE_PEERS");
    if (peers == nullptr) {
        unavailable_ = "run through CTest, whose fixture EnginePeers starts the DNS server (desktop/tests/peers/dns-peer).";
        return;
    }
    const std::filesystem::path path = std::filesystem::path(peers) / "dns";
    if (std::filesystem::exists(path / "unavailable")) {
        unavailable_ = std::string(text::Trim(core::ReadFileBytes(path / "unavailable")));
    } else if (std::filesystem::exists(path / "port")) {
        resolver_ = "127.0.0.1:" + std::string(text::Trim(core::ReadFileBytes(path / "port")));
    } else {
        unavailable_ = "the DNS server's folder " + path.string() + " holds neither its port nor why it did not start.";
    }
}

}  // namespace wrenhold::ondrel::testing
