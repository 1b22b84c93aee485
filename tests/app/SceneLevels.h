// The level templates that a scene file's level manager lists, in list order: what the tests that
// play every level, or a level's stored replay, walk over.
#pragma once

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace oob::test {

inline std::vector<std::string> LevelList(const std::filesystem::path& scene) {
    std::ifstream file(scene);
    const auto json = nlohmann::json::parse(file);
    std::vector<std::string> levels;
    const auto find = [&](const auto& self, const nlohmann::json& node) -> void {
        if (!levels.empty()) return;
        if (node.is_object() && node.value("type", "") == "LevelManager") {
            for (const auto& level : node.at("Levels")) levels.push_back(level.at("LevelTemplate"));
            return;
        }
        if (node.is_structured()) {
            for (const auto& child : node) self(self, child);
        }
    };
    find(find, json);
    return levels;
}

}  // namespace oob::test
