// The PNG reader on arbitrary bytes. What it accepts becomes a texture: its size must be within the
// bound and its pixels exactly width x height x 4 bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/render/Bitmap.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const oob::Bitmap image =
        oob::DecodePng(std::string(reinterpret_cast<const char*>(data), size), "input.png", &error);
    if (image.Empty()) {
        Require(error.rfind("input.png: ", 0) == 0);
        return 0;
    }
    Require(image.width <= oob::kMaxImageSide && image.height <= oob::kMaxImageSide);
    Require(image.rgba.size() == std::size_t(image.width) * std::size_t(image.height) * 4);
    return 0;
}
