// Files the game writes for people to read later (such as the record of a network
// game that went out of step): written whole with the settings file's careful
// writer, and only the newest few of a kind kept.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace glintrow {

// Writes content to folder/name (name is made by the caller from nothing outside),
// then removes all but the newest `keep` files of the folder whose names start with
// prefix and end with suffix. Returns the path written; throws StoreError when the
// file cannot be written.
std::filesystem::path WriteKeptFile(const std::filesystem::path& folder, const std::string& name,
                                    std::string_view content, std::string_view prefix,
                                    std::string_view suffix, int keep);

}  // namespace glintrow
