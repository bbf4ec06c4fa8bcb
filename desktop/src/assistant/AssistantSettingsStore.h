#pragma once

#include "assistant/AssistantSettings.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace wrenhold::assistant {

// Reads and writes the assistant's settings file, assistant.json: a UTF-8 JSON object with
// "provider" (lower case), "endpoint" (left out when there is none) and "model", indented by two
// spaces with CR LF line breaks and a final CR LF.
class AssistantSettingsStore {
public:
    static constexpr std::string_view FileName = "assistant.json";

    explicit AssistantSettingsStore(std::filesystem::path path) : path_(std::move(path)) {}

    [[nodiscard]] const std::filesystem::path& Path() const noexcept { return path_; }

    // The saved settings, unchecked, or none when the file is missing or cannot be understood (not
    // strict JSON, a member of the wrong type, an unknown provider): such a file reads as not set
    // up. Failures to read the file (no access) reach the caller.
    [[nodiscard]] std::optional<AssistantSettings> Load() const;

    // Checks the settings (AssistantException, and nothing is written), creates the folder when it
    // is missing and replaces the file in one step, so that a crash mid-write leaves the old file
    // whole. Gives the checked settings. Failures to write reach the caller.
    AssistantSettings Save(const AssistantSettings& settings) const;

    // The file's text for the checked settings.
    [[nodiscard]] static std::string Write(const AssistantSettings& checked);

    // The settings a file's text holds, or none (see Load).
    [[nodiscard]] static std::optional<AssistantSettings> Read(std::string_view text);

private:
    std::filesystem::path path_;
};

}  // namespace wrenhold::assistant
