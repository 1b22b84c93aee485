// The JSON chunk of a .glb file, read and written back in place: damages a character file the way a
// hand edit or a broken exporter does, numbers beyond what the glTF library's own writer would emit
// included. Used by the reader's tests and by the game's content-check runs.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace oob::test {

inline std::uint32_t GlbWord(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | std::uint8_t(bytes.at(at + std::size_t(i)));
    return value;
}

inline nlohmann::json ReadGlbJson(const std::string& glb) {
    if (glb.size() < 20 || glb.compare(0, 4, "glTF") != 0 || glb.compare(16, 4, "JSON") != 0)
        throw std::runtime_error("not a glb with a JSON chunk");
    return nlohmann::json::parse(glb.substr(20, GlbWord(glb, 12)));
}

// The same file with its JSON chunk replaced; the binary chunk after it is kept as it was.
inline std::string WithGlbJson(const std::string& glb, const nlohmann::json& json) {
    std::string text = json.dump();
    while (text.size() % 4) text += ' ';
    const std::string rest = glb.substr(20 + GlbWord(glb, 12));
    const auto word = [](std::uint32_t v) {
        std::string out;
        for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xFF);
        return out;
    };
    return "glTF" + word(2) + word(std::uint32_t(20 + text.size() + rest.size())) + word(std::uint32_t(text.size())) +
           "JSON" + text + rest;
}

}  // namespace oob::test
