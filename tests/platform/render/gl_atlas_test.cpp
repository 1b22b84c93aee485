// The font atlas draws glyphs only as text uses them: what it holds must be what baking the whole
// character set in one packing gives, so that text looks the same whichever glyphs came first.
#include <epoxy/gl.h>
#include <gtest/gtest.h>
// First: without it stb_truetype declares a stand-in packer whose types differ from the library's.
#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "GlFixture.h"
#include "platform/render/Font.h"

namespace oob {
namespace {

using RenderGlAtlas = test::GlFixture;

// The one packing: stb_truetype's own, over the character set Font promises.
struct Baked {
    int side = 0;
    std::vector<unsigned char> coverage;  // rows from the top
    std::vector<stbtt_packedchar> glyphs;
    std::vector<char32_t> codepoints;
};

Baked BakeAll(const std::vector<unsigned char>& fontFile, int pixelSize, int side) {
    struct Range {
        char32_t first;
        int count;
    };
    const Range ranges[] = {{32, 95}, {160, 224}, {0x2010, 0x17}, {0x20AC, 1}};
    Baked baked;
    baked.side = side;
    baked.coverage.assign(size_t(side) * size_t(side), 0);
    for (const Range& range : ranges)
        for (int k = 0; k < range.count; ++k) baked.codepoints.push_back(range.first + char32_t(k));
    baked.glyphs.resize(baked.codepoints.size());
    std::vector<stbtt_pack_range> packRanges;
    size_t at = 0;
    for (const Range& range : ranges) {
        stbtt_pack_range r{};
        r.font_size = STBTT_POINT_SIZE(float(pixelSize));
        r.first_unicode_codepoint_in_range = int(range.first);
        r.num_chars = range.count;
        r.chardata_for_range = &baked.glyphs[at];
        at += size_t(range.count);
        packRanges.push_back(r);
    }
    stbtt_pack_context context;
    EXPECT_TRUE(stbtt_PackBegin(&context, baked.coverage.data(), side, side, 0, 1, nullptr));
    stbtt_PackSetSkipMissingCodepoints(&context, 1);
    EXPECT_TRUE(
        stbtt_PackFontRanges(&context, fontFile.data(), 0, packRanges.data(), int(packRanges.size())));
    stbtt_PackEnd(&context);
    return baked;
}

TEST_F(RenderGlAtlas, HoldsWhatOnePackingOfTheWholeSetGives) {
    std::string error;
    auto font = Font::FromFile(Font::DefaultPath(), &error);
    ASSERT_TRUE(font) << error;
    std::ifstream in(Font::DefaultPath(), std::ios::binary);
    const std::vector<unsigned char> fontFile{std::istreambuf_iterator<char>(in), {}};

    for (int size : {14, 48, 96}) {
        SCOPED_TRACE(size);
        // Two texts laid out apart: the second adds glyphs to an atlas the first already drew into.
        const TextLayout first =
            font->Layout({{TextRun::Text("Level 1")}}, float(size), {0, 0, 500, 100}, TextAlign::Left);
        const Texture& texture = font->AtlasTexture(size);
        const TextLayout second =
            font->Layout({{TextRun::Text("Ünïcödé – 12 €")}}, float(size), {0, 0, 500, 100}, TextAlign::Left);
        font->AtlasTexture(size);
        ASSERT_EQ(texture.Width(), texture.Height());
        const Baked baked = BakeAll(fontFile, size, texture.Width());

        // Every quad samples the baked glyph's texels.
        std::vector<std::pair<glm::vec2, glm::vec2>> bakedUvs;
        for (const stbtt_packedchar& glyph : baked.glyphs) {
            float x = 0, y = 0;
            stbtt_aligned_quad q;
            stbtt_GetPackedQuad(&glyph, baked.side, baked.side, 0, &x, &y, &q, 1);
            bakedUvs.push_back({{q.s0, 1 - q.t1}, {q.s1, 1 - q.t0}});
        }
        for (const TextLayout* layout : {&first, &second}) {
            for (const GlyphQuad& quad : layout->quads) {
                bool found = false;
                for (const auto& [min, max] : bakedUvs)
                    found = found || (min == quad.uvMin && max == quad.uvMax);
                EXPECT_TRUE(found) << "a glyph at uv " << quad.uvMin.x << ", " << quad.uvMin.y;
            }
        }

        // Texel for texel: the baked coverage where a glyph was drawn, nothing elsewhere.
        // The atlas is white with the coverage as alpha.
        std::vector<unsigned char> rgba(baked.coverage.size() * 4), texels(baked.coverage.size());
        glBindTexture(GL_TEXTURE_2D, texture.Id());
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        for (size_t i = 0; i < texels.size(); ++i) texels[i] = rgba[i * 4 + 3];
        size_t drawn = 0, wrong = 0;
        for (int y = 0; y < baked.side; ++y) {
            for (int x = 0; x < baked.side; ++x) {
                const unsigned char ours =
                    texels[size_t(baked.side - 1 - y) * size_t(baked.side) + size_t(x)];
                const unsigned char want = baked.coverage[size_t(y) * size_t(baked.side) + size_t(x)];
                if (ours != 0) ++drawn;
                if (ours != want && ours != 0) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0u);
        EXPECT_GT(drawn, 0u);
        // Glyphs no text used are not drawn: far less ink than the whole set.
        size_t all = 0;
        for (unsigned char c : baked.coverage) all += c != 0;
        EXPECT_LT(drawn * 4, all);
        // And the glyphs that were used are drawn in full: each quad's texels match exactly.
        for (const TextLayout* layout : {&first, &second}) {
            for (const GlyphQuad& quad : layout->quads) {
                const int x0 = int(std::lround(quad.uvMin.x * float(baked.side)));
                const int x1 = int(std::lround(quad.uvMax.x * float(baked.side)));
                const int y0 = int(std::lround((1 - quad.uvMax.y) * float(baked.side)));
                const int y1 = int(std::lround((1 - quad.uvMin.y) * float(baked.side)));
                for (int y = y0; y < y1; ++y)
                    for (int x = x0; x < x1; ++x)
                        ASSERT_EQ(texels[size_t(baked.side - 1 - y) * size_t(baked.side) + size_t(x)],
                                  baked.coverage[size_t(y) * size_t(baked.side) + size_t(x)])
                            << "texel " << x << ", " << y;
            }
        }
    }
}

}  // namespace
}  // namespace oob
