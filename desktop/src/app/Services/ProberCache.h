#pragma once

#include "engine/probes/OndrelProber.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace wrenhold::desktop {

// One prober per project file name, kept from its first use until Clear. The name is the file's
// name without its folder, compared ignoring case, so projects in different folders whose files
// have the same name share one prober (the name is all its texts show of the project). Safe to call
// from any thread.
class ProberCache {
public:
    // What every prober is made with: the runtime whose blocking pool runs its SSH calls, and
    // options whose ProjectFile is the file name it is made for.
    ProberCache(core::Runtime& runtime, ondrel::OndrelProberOptions options);
    ProberCache(const ProberCache&) = delete;
    ProberCache& operator=(const ProberCache&) = delete;

    // The prober of the project file at `projectPath`, made when its name is new.
    [[nodiscard]] ondrel::OndrelProber& For(std::string_view projectPath);

    // How many probers are kept.
    [[nodiscard]] std::size_t Count() const;

    // Destroys every prober, which ends the requests their checks still have under way.
    void Clear();

private:
    core::Runtime& runtime_;
    ondrel::OndrelProberOptions options_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, std::unique_ptr<ondrel::OndrelProber>> probers_;  // by folded file name
};

}  // namespace wrenhold::desktop
