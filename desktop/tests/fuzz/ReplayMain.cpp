// Runs a fuzz target once on every file of the seed folders named by the arguments, in name order,
// so that the ordinary test run replays each corpus and a crash that was mended stays mended. A
// crash or a sanitizer report ends the program with the seed's name just printed; an exception
// that the target let through fails the replay with its text. A folder without seeds fails too, so
// a corpus that was moved or emptied is noticed.
#include "core/io/FileIo.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

std::vector<std::filesystem::path> Seeds(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> seeds;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            seeds.push_back(entry.path());
        }
    }
    std::sort(seeds.begin(), seeds.end());
    return seeds;
}

// Whether the target took the seed without letting an exception through.
bool Replay(const std::filesystem::path& seed) {
    std::cout << "Replaying " << seed.string() << std::endl;
    try {
        const std::string input = wrenhold::core::ReadFileBytes(seed);
        (void)LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
        return true;
    } catch (const std::exception& error) {
        std::cerr << seed.string() << " ended in an exception that the target does not expect: " << error.what()
                  << "\n";
    } catch (...) {
        std::cerr << seed.string() << " ended in an exception that is not a std::exception.\n";
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "Name one or more seed folders to replay.\n";
        return 2;
    }
    int failures = 0;
    for (int index = 1; index < argc; ++index) {
        const std::filesystem::path folder = argv[index];
        std::vector<std::filesystem::path> seeds;
        try {
            seeds = Seeds(folder);
        } catch (const std::filesystem::filesystem_error& error) {
            std::cerr << "The seed folder " << folder.string() << " could not be read: " << error.what() << "\n";
            ++failures;
            continue;
        }
        if (seeds.empty()) {
            std::cerr << "The seed folder " << folder.string() << " holds no seeds; put the corpus back.\n";
            ++failures;
        }
        for (const auto& seed : seeds) {
            if (!Replay(seed)) {
                ++failures;
            }
        }
    }
    return failures == 0 ? 0 : 1;
}
