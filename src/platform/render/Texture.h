// A 2-D texture on the GPU: RGBA from a PNG file, a Bitmap or raw bytes, or a coverage mask (font
// atlases). Created after the window's GL context and released before it; shared by
// materials and sprites. Texture coordinates start at the bottom left of the picture (v = 1 is
// the image's top row).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Bitmap.h"

namespace oob {

struct TextureOptions {
    bool linear = true;
    bool repeat = false;
    bool mipmaps = false;
};

class Texture {
public:
    static std::shared_ptr<Texture> FromImage(const Bitmap& image, TextureOptions options = {});
    // rgba holds width * height * 4 bytes, rows from the top.
    static std::shared_ptr<Texture> FromRgba(int width, int height, const std::uint8_t* rgba,
                                             TextureOptions options = {});
    // Null with *error naming the file when it cannot be read.
    static std::shared_ptr<Texture> FromPngFile(const std::string& path, std::string* error,
                                                TextureOptions options = {});
    // White with the coverage as alpha, all 0 at first. Stored and sampled exactly like a mipmapped
    // sprite (RGBA8, trilinear, clamped), so text and sprites share one compiled UI shader variant
    // on the software renderer instead of two; it keeps a copy of its coverage to update its mipmaps.
    static std::shared_ptr<Texture> CoverageMask(int width, int height);
    // Replaces a rectangle of a coverage mask, and the part of each smaller level that it covers;
    // x, y from the top left, coverage rows from the top.
    void SetCoverage(int x, int y, int width, int height, const std::uint8_t* coverage);

    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    unsigned Id() const { return _id; }
    int Width() const { return _width; }
    int Height() const { return _height; }

private:
    Texture() = default;
    void UploadCoverage(int level, int x, int y, int width, int height);
    unsigned _id = 0;
    int _width = 0;
    int _height = 0;
    // A coverage mask's levels, alpha only, GL rows from the bottom; empty for other textures.
    std::vector<std::vector<std::uint8_t>> _coverage;
};

// A picture inside a texture: the whole texture, or a sub-rectangle of an atlas (uv min and max).
struct Sprite {
    std::shared_ptr<const Texture> texture;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;

    float Aspect() const;  // width over height, in pixels
};

// The next mipmap level of an RGBA image whose sides are both even (or 1): each texel the mean
// of its 2 x 2 block, pairs rounded half up across then down, as Mesa's software renderer makes them.
std::vector<std::uint8_t> HalveRgba(int width, int height, const std::uint8_t* rgba);

}  // namespace oob
