#include "platform/render/Texture.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Gl.h"

namespace oob {
namespace {

bool PowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

int LevelSide(int side, int level) { return std::max(1, side >> level); }

// Makes the bound texture's whole chain of levels at once where the context can (GL 4.2, or the
// extension, as GL ES 3.0 has it) and says whether it did; the levels then go in with TexSubImage.
// Given level by level, the software renderer spends as long again on level 1 as on level 0 (about
// 4 ms each for a 1024 x 1024 font atlas); made at once, the start screen's first frame takes about
// 10 ms less on the drawing thread.
bool MakeChain(int levels, int width, int height) {
    if (epoxy_gl_version() < 42 && !epoxy_has_gl_extension("GL_ARB_texture_storage")) return false;
    glTexStorage2D(GL_TEXTURE_2D, levels, GL_RGBA8, width, height);
    return true;
}

// One level of the bound texture: into the chain MakeChain made, or specified on its own.
void PutLevel(bool chained, int level, int width, int height, const std::uint8_t* rgba) {
    if (chained) {
        glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    } else {
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    }
}

}  // namespace

std::vector<std::uint8_t> HalveRgba(int width, int height, const std::uint8_t* rgba) {
    const int w = std::max(1, width / 2), h = std::max(1, height / 2);
    // A side of 1 stays 1: its texel is taken twice, which the rounding leaves as it is.
    const size_t stepX = width > 1 ? 2 : 1, stepY = height > 1 ? 2 : 1;
    const size_t right = (stepX - 1) * 4, below = (stepY - 1) * size_t(width) * 4;
    std::vector<std::uint8_t> half(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* a = rgba + (size_t(y) * stepY * size_t(width) + size_t(x) * stepX) * 4;
            std::uint8_t* out = &half[(size_t(y) * size_t(w) + size_t(x)) * 4];
            for (size_t c = 0; c < 4; ++c) {
                const int upper = (a[c] + a[c + right] + 1) >> 1;
                const int lower = (a[c + below] + a[c + below + right] + 1) >> 1;
                out[c] = std::uint8_t((upper + lower + 1) >> 1);
            }
        }
    }
    return half;
}

std::shared_ptr<Texture> Texture::FromRgba(int width, int height, const std::uint8_t* rgba,
                                           TextureOptions options) {
    std::shared_ptr<Texture> texture(new Texture());
    texture->_width = width;
    texture->_height = height;

    // GL's first row is the bottom one; flipping here keeps v = 1 at the image's top.
    size_t stride = size_t(width) * 4;
    std::vector<std::uint8_t> flipped(stride * size_t(height));
    for (int y = 0; y < height; ++y)
        std::copy(rgba + size_t(height - 1 - y) * stride, rgba + size_t(height - y) * stride,
                  flipped.begin() + long(size_t(y) * stride));

    glGenTextures(1, &texture->_id);
    glBindTexture(GL_TEXTURE_2D, texture->_id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const bool ownMipmaps = options.mipmaps && PowerOfTwo(width) && PowerOfTwo(height);
    int levels = 1;
    while (ownMipmaps && ((width >> levels) > 0 || (height >> levels) > 0)) ++levels;
    const bool chained = ownMipmaps && MakeChain(levels, width, height);
    PutLevel(chained, 0, width, height, flipped.data());
    GLint wrap = options.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    GLint magnify = options.linear ? GL_LINEAR : GL_NEAREST;
    GLint minify =
        options.mipmaps ? (options.linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST) : magnify;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magnify);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minify);
    if (ownMipmaps) {
        // Made here rather than by glGenerateMipmap, which on the software renderer compiles a
        // blit shader at first use: the biggest single cost of the first frame.
        std::vector<std::uint8_t> level = std::move(flipped);
        for (int w = width, h = height, index = 1; w > 1 || h > 1; ++index) {
            level = HalveRgba(w, h, level.data());
            w = std::max(1, w / 2);
            h = std::max(1, h / 2);
            PutLevel(chained, index, w, h, level.data());
        }
    } else if (options.mipmaps) {
        glGenerateMipmap(GL_TEXTURE_2D);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

std::shared_ptr<Texture> Texture::FromImage(const Bitmap& image, TextureOptions options) {
    return FromRgba(image.width, image.height, image.rgba.data(), options);
}

std::shared_ptr<Texture> Texture::FromPngFile(const std::string& path, std::string* error,
                                              TextureOptions options) {
    Bitmap image = LoadPng(path, error);
    if (image.Empty()) return nullptr;
    return FromImage(image, options);
}

std::shared_ptr<Texture> Texture::CoverageMask(int width, int height) {
    std::shared_ptr<Texture> texture(new Texture());
    texture->_width = width;
    texture->_height = height;
    int levels = 1;
    while ((width >> levels) > 0 || (height >> levels) > 0) ++levels;
    // White with alpha 0: filtering at a glyph's edge then mixes in white, never a dark fringe.
    std::vector<std::uint8_t> clear(size_t(width) * size_t(height) * 4, 255);
    for (size_t i = 3; i < clear.size(); i += 4) clear[i] = 0;
    glGenTextures(1, &texture->_id);
    glBindTexture(GL_TEXTURE_2D, texture->_id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const bool chained = MakeChain(levels, width, height);
    for (int level = 0; level < levels; ++level) {
        const int w = LevelSide(width, level), h = LevelSide(height, level);
        texture->_coverage.emplace_back(size_t(w) * size_t(h), 0);
        PutLevel(chained, level, w, h, clear.data());
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

void Texture::SetCoverage(int x, int y, int width, int height, const std::uint8_t* coverage) {
    if (width <= 0 || height <= 0 || _coverage.empty()) return;
    int x0 = x, y0 = _height - y - height, x1 = x + width, y1 = y0 + height;
    std::vector<std::uint8_t>& base = _coverage[0];
    for (int row = 0; row < height; ++row)
        std::copy(coverage + size_t(height - 1 - row) * size_t(width),
                  coverage + size_t(height - row) * size_t(width),
                  base.begin() + long(size_t(y0 + row) * size_t(_width) + size_t(x0)));
    glBindTexture(GL_TEXTURE_2D, _id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    UploadCoverage(0, x0, y0, width, height);
    // Each smaller level again over the texels that the changed ones feed, rounded as HalveRgba does.
    for (size_t level = 1; level < _coverage.size(); ++level) {
        const int fineW = LevelSide(_width, int(level) - 1), fineH = LevelSide(_height, int(level) - 1);
        const int w = LevelSide(_width, int(level)), h = LevelSide(_height, int(level));
        const size_t stepX = fineW > 1 ? 2 : 1, stepY = fineH > 1 ? 2 : 1;
        x0 = int(size_t(x0) / stepX);
        y0 = int(size_t(y0) / stepY);
        x1 = std::min(w, int((size_t(x1) + stepX - 1) / stepX));
        y1 = std::min(h, int((size_t(y1) + stepY - 1) / stepY));
        const std::vector<std::uint8_t>& fine = _coverage[level - 1];
        std::vector<std::uint8_t>& coarse = _coverage[level];
        const size_t right = stepX - 1, below = (stepY - 1) * size_t(fineW);
        for (int cy = y0; cy < y1; ++cy) {
            for (int cx = x0; cx < x1; ++cx) {
                const std::uint8_t* a = &fine[size_t(cy) * stepY * size_t(fineW) + size_t(cx) * stepX];
                const int upper = (a[0] + a[right] + 1) >> 1;
                const int lower = (a[below] + a[below + right] + 1) >> 1;
                coarse[size_t(cy) * size_t(w) + size_t(cx)] = std::uint8_t((upper + lower + 1) >> 1);
            }
        }
        UploadCoverage(int(level), x0, y0, x1 - x0, y1 - y0);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

void Texture::UploadCoverage(int level, int x, int y, int width, int height) {
    if (width <= 0 || height <= 0) return;
    const std::vector<std::uint8_t>& alpha = _coverage[size_t(level)];
    const size_t side = size_t(LevelSide(_width, level));
    std::vector<std::uint8_t> rgba(size_t(width) * size_t(height) * 4, 255);
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col)
            rgba[(size_t(row) * size_t(width) + size_t(col)) * 4 + 3] =
                alpha[size_t(y + row) * side + size_t(x + col)];
    glTexSubImage2D(GL_TEXTURE_2D, level, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
}

Texture::~Texture() {
    if (_id) glDeleteTextures(1, &_id);
}

float Sprite::Aspect() const {
    if (!texture) return 1.0f;
    float w = std::abs(u1 - u0) * float(texture->Width());
    float h = std::abs(v1 - v0) * float(texture->Height());
    return h > 0 ? w / h : 1.0f;
}

}  // namespace oob
