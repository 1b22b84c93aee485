// An RGBA8 picture in memory, rows from the top: what PNG files, the gem sprite and screenshots share.
// Loaded and written with stb; turned into a Texture to draw.
#pragma once

#include <cstdint>
#include <glm/vec4.hpp>
#include <string>
#include <vector>

namespace oob {

struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes

    Bitmap() = default;
    Bitmap(int w, int h) : width(w), height(h), rgba(size_t(w) * size_t(h) * 4, 0) {}

    bool Empty() const { return width <= 0 || height <= 0; }
    glm::u8vec4 At(int x, int y) const;
    void Set(int x, int y, glm::u8vec4 colour);
    void FlipRows();
};

// A picture's side may not pass this: a texture larger than GL's guaranteed sizes would not draw, and a
// header is easily damaged into a size that would ask for gigabytes.
inline constexpr int kMaxImageSide = 8192;

// Empty image with *error set (naming the file) when the file is missing, not a regular file, larger
// than 16 MiB, not a PNG (stb's other formats are not read) or larger than kMaxImageSide a side.
Bitmap LoadPng(const std::string& path, std::string* error);
// The same from the file's bytes; `name` is for the message.
Bitmap DecodePng(const std::string& bytes, const std::string& name, std::string* error);
bool WritePng(const std::string& path, const Bitmap& image, std::string* error);

}  // namespace oob
