#pragma once

#include <cstdint>

namespace wrenhold::monitor {

// What MonitorStore::EnsureAsync found and did: the schema version it left, and whether it made the
// store from nothing (Created) or raised an older version (Upgraded). Neither when it was current.
struct StoreStatus {
    std::int32_t Version = 0;
    bool Created = false;
    bool Upgraded = false;

    friend bool operator==(const StoreStatus&, const StoreStatus&) = default;
};

}  // namespace wrenhold::monitor
