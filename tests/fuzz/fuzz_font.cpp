// The font reader on arbitrary bytes. What it accepts is handed to stb_truetype, which trusts every
// offset in the file, so each accepted font is laid out here in every character the atlas holds, at
// small and large sizes, as the interface would.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/render/Font.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

// Every character of the atlas's ranges, with line breaks and one that no range holds.
const std::string& AllText() {
    static const std::string text = [] {
        std::u32string all;
        for (char32_t c = 32; c < 127; ++c) all += c;
        all += U'\n';
        for (char32_t c = 160; c < 384; ++c) all += c;
        all += U'\n';
        for (char32_t c = 0x2010; c < 0x2027; ++c) all += c;
        all += U"\u20AC\u4E00";
        std::string utf8;
        for (char32_t c : all) {
            if (c < 0x80) {
                utf8 += char(c);
            } else if (c < 0x800) {
                utf8 += char(0xC0 | (c >> 6));
                utf8 += char(0x80 | (c & 0x3F));
            } else {
                utf8 += char(0xE0 | (c >> 12));
                utf8 += char(0x80 | ((c >> 6) & 0x3F));
                utf8 += char(0x80 | (c & 0x3F));
            }
        }
        return utf8;
    }();
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto font = oob::Font::FromBytes(std::string(reinterpret_cast<const char*>(data), size), "input.ttf", &error);
    if (!font) {
        Require(error.rfind("input.ttf: ", 0) == 0);
        return 0;
    }
    for (float pixels : {9.0f, 48.0f}) {
        Require(std::isfinite(font->LineHeight(pixels)) && std::isfinite(font->CapHeight(pixels)));
        const oob::TextRun runs[] = {oob::TextRun::Text(AllText())};
        const glm::vec2 measured = font->Measure(runs, pixels);
        Require(std::isfinite(measured.x) && std::isfinite(measured.y));
        const oob::TextLayout layout = font->Layout(runs, pixels, {0, 0, 540, 960}, oob::TextAlign::Centre);
        (void)layout;
    }
    return 0;
}
