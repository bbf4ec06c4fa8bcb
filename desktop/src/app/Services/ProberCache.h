#pragma once

#include "engine/probes/OndrelProber.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace wrenhold::desktop {

// One prober per project file, kept from its first use until Clear. A prober remembers what its
// checks saw (SNMP counters, certificates), so each file is keyed by its full normalised path:
// projects in different folders never share one, even when their files have the same name. Safe
// to call from any thread.
class ProberCache {
public:
    // What every prober is made with: the runtime whose blocking pool runs its SSH calls, and
    // options whose ProjectFile is the name (without its folder) of the file it is made for, the
    // name its texts show, and whose secret scope is for that file's full path.
    ProberCache(core::Runtime& runtime, ondrel::OndrelProberOptions options);
    ProberCache(const ProberCache&) = delete;
    ProberCache& operator=(const ProberCache&) = delete;

    // The prober of the project file at `projectPath`, made when its full path is new, with its
    // HTTP connections kept for `monitors` (the project's, counted again only when the list is
    // another one).
    [[nodiscard]] ondrel::OndrelProber& For(std::string_view projectPath,
                                            const ondrel::SharedList<ondrel::OndrelMonitor>& monitors);

    // How many probers are kept.
    [[nodiscard]] std::size_t Count() const;

    // Destroys every prober, which ends the requests their checks still have under way.
    void Clear();

private:
    core::Runtime& runtime_;
    ondrel::OndrelProberOptions options_;
    struct Kept {
        std::unique_ptr<ondrel::OndrelProber> Prober;
        // The monitor list the prober's connections were last sized for.
        ondrel::SharedList<ondrel::OndrelMonitor> SizedFor;
    };

    mutable std::mutex mutex_;
    std::unordered_map<std::string, Kept> probers_;  // by full path
};

}  // namespace wrenhold::desktop
