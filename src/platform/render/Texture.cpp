#include "platform/render/Texture.h"

#include <cmath>
#include <vector>

#include "platform/render/Gl.h"

namespace oob {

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
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    GLint wrap = options.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    GLint magnify = options.linear ? GL_LINEAR : GL_NEAREST;
    GLint minify =
        options.mipmaps ? (options.linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST) : magnify;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magnify);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minify);
    if (options.mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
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
