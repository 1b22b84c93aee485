// The player's settings that are not progress (whether the sound is muted), in a small JSON file
// beside the progress store. Game reads it at start and writes it each time the player changes one.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace oob {

class Settings {
public:
    static constexpr const char* kFileName = "settings.json";

    // The file's values, or the defaults when there is none. A damaged file (not JSON, a value of the
    // wrong type) is moved aside as <file>.corrupt-<time> and the defaults are used; *notice then names
    // the file, the place and where the old one went. Keys this game does not know are kept.
    static Settings Load(const std::filesystem::path& file, std::string* notice);

    // The whole file, written beside itself and moved into place; empty on success, else why.
    std::string Save(const std::filesystem::path& file) const;

    bool Muted() const { return _muted; }
    void SetMuted(bool muted) { _muted = muted; }

private:
    bool _muted = false;
    nlohmann::json _document = nlohmann::json::object();
};

}  // namespace oob
