// The font atlas places and draws glyphs only as text uses them: under each glyph quad must be
// exactly what stb_truetype draws for that glyph, whichever glyphs came first and after the atlas
// has grown, and an atlas for a few words must stay far smaller than the whole character set.
#include <epoxy/gl.h>
#include <gtest/gtest.h>
// First: without it stb_truetype declares a stand-in packer whose types differ from the library's.
#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "GlFixture.h"
#include "platform/render/Font.h"

namespace oob {
namespace {

using RenderGlAtlas = test::GlFixture;

struct Reference {
    std::vector<unsigned char> file;
    stbtt_fontinfo info{};

    Reference() {
        std::ifstream in(Font::DefaultPath(), std::ios::binary);
        file.assign(std::istreambuf_iterator<char>(in), {});
        EXPECT_TRUE(stbtt_InitFont(&info, file.data(), stbtt_GetFontOffsetForIndex(file.data(), 0)));
    }

    // The glyph as stb_truetype draws it on its own, rows from the top, and its box.
    std::vector<unsigned char> Draw(char32_t codepoint, int pixelSize, int* width, int* height) const {
        const float scale = stbtt_ScaleForMappingEmToPixels(&info, float(pixelSize));
        int x0, y0, x1, y1;
        stbtt_GetCodepointBitmapBox(&info, int(codepoint), scale, scale, &x0, &y0, &x1, &y1);
        *width = x1 - x0, *height = y1 - y0;
        std::vector<unsigned char> out(size_t(*width) * size_t(*height));
        stbtt_MakeCodepointBitmap(&info, out.data(), *width, *height, *width, scale, scale, int(codepoint));
        return out;
    }

    // Texels of the boxes of every glyph in the set Font promises.
    size_t WholeSetArea(int pixelSize) const {
        const float scale = stbtt_ScaleForMappingEmToPixels(&info, float(pixelSize));
        size_t area = 0;
        for (auto [first, count] : {std::pair{32, 95}, {160, 224}, {0x2010, 0x17}, {0x20AC, 1}}) {
            for (int c = first; c < first + count; ++c) {
                if (!stbtt_FindGlyphIndex(&info, c)) continue;
                int x0, y0, x1, y1;
                stbtt_GetCodepointBitmapBox(&info, c, scale, scale, &x0, &y0, &x1, &y1);
                area += size_t(x1 - x0) * size_t(y1 - y0);
            }
        }
        return area;
    }
};

// The atlas's level 0 as alpha, rows from the top.
std::vector<unsigned char> ReadAlpha(const Texture& texture) {
    std::vector<unsigned char> rgba(size_t(texture.Width()) * size_t(texture.Height()) * 4);
    glBindTexture(GL_TEXTURE_2D, texture.Id());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    std::vector<unsigned char> alpha(rgba.size() / 4);
    for (int y = 0; y < texture.Height(); ++y)
        for (int x = 0; x < texture.Width(); ++x)
            alpha[size_t(y) * size_t(texture.Width()) + size_t(x)] =
                rgba[(size_t(texture.Height() - 1 - y) * size_t(texture.Width()) + size_t(x)) * 4 + 3];
    return alpha;
}

// Every glyph quad of the layout samples the glyph stb_truetype draws for its character, with an
// empty texel left of and above it, so filtering never picks up a neighbour.
void ExpectGlyphsDrawn(const Reference& reference, const std::u32string& text, const TextLayout& layout,
                       const Texture& texture) {
    const std::vector<unsigned char> alpha = ReadAlpha(texture);
    const int side = texture.Width();
    size_t next = 0;
    for (char32_t c : text) {
        int width, height;
        const std::vector<unsigned char> want = reference.Draw(c, layout.pixelSize, &width, &height);
        if (width <= 0 || height <= 0) continue;  // a space has no quad
        ASSERT_LT(next, layout.quads.size());
        const GlyphQuad& quad = layout.quads[next++];
        const int x0 = int(quad.uvMin.x), y0 = int(quad.uvMax.y);
        ASSERT_EQ(int(quad.uvMax.x) - x0, width) << "U+" << std::hex << unsigned(c);
        ASSERT_EQ(int(quad.uvMin.y) - y0, height) << "U+" << std::hex << unsigned(c);
        ASSERT_GE(x0, 1);
        ASSERT_GE(y0, 1);
        size_t wrong = 0;
        for (int y = -1; y < height; ++y)
            for (int x = -1; x < width; ++x) {
                const unsigned char expected =
                    x < 0 || y < 0 ? 0 : want[size_t(y) * size_t(width) + size_t(x)];
                wrong += alpha[size_t(y0 + y) * size_t(side) + size_t(x0 + x)] != expected;
            }
        EXPECT_EQ(wrong, 0u) << "U+" << std::hex << unsigned(c) << " at " << std::dec << x0 << ", " << y0;
    }
    EXPECT_EQ(next, layout.quads.size());
}

TEST_F(RenderGlAtlas, DrawsEachUsedGlyphWhereItsQuadSamples) {
    std::string error;
    auto font = Font::FromFile(Font::DefaultPath(), &error);
    ASSERT_TRUE(font) << error;
    const Reference reference;

    for (int size : {14, 48, 96}) {
        SCOPED_TRACE(size);
        // Two texts laid out apart: the second adds glyphs to an atlas the first already drew into.
        const std::u32string firstText = U"Level 1", secondText = U"Ünïcödé – 12 €";
        const TextLayout first = font->Layout({{TextRun::Text("Level 1")}}, float(size), {0, 0, 500, 100},
                                              TextAlign::Left);
        font->AtlasTexture(size);
        const TextLayout second = font->Layout({{TextRun::Text("Ünïcödé – 12 €")}}, float(size),
                                               {0, 0, 500, 100}, TextAlign::Left);
        const Texture& texture = font->AtlasTexture(size);
        ExpectGlyphsDrawn(reference, firstText, first, texture);
        ExpectGlyphsDrawn(reference, secondText, second, texture);
        // A few words take a small part of what the whole set would, even counted without padding.
        EXPECT_LT(size_t(texture.Width()) * size_t(texture.Height()) * 2, reference.WholeSetArea(size));
    }
}

TEST_F(RenderGlAtlas, GrowsTallerAndKeepsWhatWasLaidOutBefore) {
    std::string error;
    auto font = Font::FromFile(Font::DefaultPath(), &error);
    ASSERT_TRUE(font) << error;
    const Reference reference;
    constexpr int kSize = 60;

    // Every printable ASCII and Latin-1 character, one text each, the atlas brought up to date after
    // each as frames would: far more than the first atlas holds.
    std::vector<std::u32string> texts;
    std::vector<TextLayout> layouts;
    int firstHeight = 0;
    unsigned lastId = 0, retiredId = 0;
    for (char32_t c = 33; c < 256; ++c) {
        if (c >= 127 && c < 161) continue;
        std::string utf8;
        if (c < 0x80) {
            utf8 += char(c);
        } else {
            utf8 += char(0xC0 | (c >> 6));
            utf8 += char(0x80 | (c & 0x3F));
        }
        texts.push_back({c});
        layouts.push_back(font->Layout({{TextRun::Text(utf8)}}, kSize, {0, 0, 500, 100}, TextAlign::Left));
        const Texture& texture = font->AtlasTexture(kSize);
        if (!firstHeight) firstHeight = texture.Height();
        if (!retiredId && texture.Height() > firstHeight) retiredId = lastId;
        lastId = texture.Id();
    }
    const Texture& after = font->AtlasTexture(kSize);
    ASSERT_GT(after.Height(), firstHeight);
    // The first texture is kept for quads queued with it until the frame's UI is drawn.
    ASSERT_NE(retiredId, 0u);
    EXPECT_TRUE(glIsTexture(retiredId));

    for (size_t i = 0; i < texts.size(); ++i) ExpectGlyphsDrawn(reference, texts[i], layouts[i], after);
    font->ReleaseRetired();
    EXPECT_FALSE(glIsTexture(retiredId));
}

}  // namespace
}  // namespace oob
