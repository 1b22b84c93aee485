/*
 * Gives pixel access to an RGBA8 picture and moves it to and from PNG through stb. Loading reads
 * the file's bytes and passes them to the decoder, which checks signature, header and size before
 * it decodes any pixels. Writing encodes in memory first and then goes through an OutputFile.
 * Failures come back as an empty Bitmap or false, with the reason stored only if the caller passed
 * an error pointer.
 */
#include "platform/render/Bitmap.h"

#include "platform/core/InputFile.h"
#include "platform/core/OutputFile.h"

#include <fmt/format.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace oob {

// Four bytes a pixel, row by row: at width 10, pixel (3, 2) starts at byte 92. x and y must lie
// inside the picture.
glm::u8vec4 Bitmap::At(int x, int y) const {
    const std::uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void Bitmap::Set(int x, int y, glm::u8vec4 colour) {
    std::uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
    p[0] = colour.x;
    p[1] = colour.y;
    p[2] = colour.z;
    p[3] = colour.w;
}

// Swaps rows from both ends inwards. With 5 rows, 0 and 4 then 1 and 3 change places and the
// middle one stays; an empty picture is left alone.
void Bitmap::FlipRows() {
    size_t stride = size_t(width) * 4;
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(rgba.begin() + long(top * stride), rgba.begin() + long((top + 1) * stride),
                         rgba.begin() + long(bottom * stride));
}

Bitmap LoadPng(const std::string& path, std::string* error) {
    std::string reason;
    const std::optional<std::string> bytes = ReadInputFile(path, reason, {.maxBytes = 16u << 20, .mayBeEmpty = false});
    if (!bytes) {
        if (error) *error = reason;
        return {};
    }
    return DecodePng(*bytes, path, error);
}

Bitmap DecodePng(const std::string& bytes, const std::string& name, std::string* error) {
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    // stb takes the length as an int, so it is capped before the cast.
    const int length = int(std::min<std::size_t>(bytes.size(), std::size_t(INT32_MAX)));
    // stb reads a dozen other formats as well: only PNG is handed to it, so only its decoder sees
    // what a content file holds.
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The size is tested first, so that memcmp never reads past a shorter input.
    if (bytes.size() < sizeof kSignature || std::memcmp(bytes.data(), kSignature, sizeof kSignature) != 0) {
        if (error) *error = name + ": not a PNG file";
        return {};
    }
    int w = 0, h = 0, channels = 0;
    // Reads only the header, so the side limit below is applied before stb allocates memory for
    // the pixels.
    if (!stbi_info_from_memory(data, length, &w, &h, &channels) || w <= 0 || h <= 0) {
        if (error) *error = name + ": cannot load image: " + stbi_failure_reason();
        return {};
    }
    if (w > kMaxImageSide || h > kMaxImageSide) {
        if (error) *error = fmt::format("{}: the image is {}x{}, more than {} a side", name, w, h, kMaxImageSide);
        return {};
    }
    // The final 4 makes stb return RGBA whatever the file holds, which is why the copy below can
    // take width * height * 4 bytes.
    stbi_uc* pixels = stbi_load_from_memory(data, length, &w, &h, &channels, 4);
    if (!pixels || w <= 0 || h <= 0) {
        if (pixels) stbi_image_free(pixels);
        if (error) *error = name + ": cannot load image: " + (pixels ? "it has no pixels" : stbi_failure_reason());
        return {};
    }
    Bitmap image(w, h);
    std::memcpy(image.rgba.data(), pixels, image.rgba.size());
    stbi_image_free(pixels);
    return image;
}

bool WritePng(const std::string& path, const Bitmap& image, std::string* error) {
    std::string png;
    // stb hands over its output through this callback, and the context pointer is the string that
    // collects it.
    const auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                   static_cast<std::size_t>(size));
    };
    if (image.Empty() || !stbi_write_png_to_func(append, &png, image.width, image.height, 4,
                                                 image.rgba.data(), image.width * 4)) {
        if (error) *error = path + ": cannot encode the PNG";
        return false;
    }
    // The file is opened only once encoding has succeeded, so a picture that cannot be encoded
    // leaves the path untouched. An empty reason means success.
    OutputFile file;
    std::string reason = file.Open(path);
    if (reason.empty()) {
        file.Write(png);
        reason = file.Commit();
    }
    if (!reason.empty() && error) *error = reason;
    return reason.empty();
}

}  // namespace oob
