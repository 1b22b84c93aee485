#include "platform/render/Font.h"

// First: without it stb_truetype declares a stand-in packer whose types differ from the library's.
#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include <cmath>
#include <fstream>
#include <map>
#include <unordered_map>

namespace oob {

// Every glyph of the character set has its place from the start, as one packing of them all would
// give it; a glyph is drawn into its place only when some text first uses it. Most sizes show a
// few words, so most places stay empty and never cost a rasterisation.
struct Font::Glyph {
    stbtt_packedchar quad;
    int index = 0;  // the font's glyph index
    bool drawn = false;
};

struct Font::Atlas {
    struct Drawn {
        int x, y, width, height;
        std::vector<unsigned char> coverage;
    };
    int side = 0;
    std::unordered_map<char32_t, Glyph> glyphs;
    std::vector<Drawn> pending;  // drawn since the texture was last brought up to date
    std::shared_ptr<Texture> texture;
};

struct Font::Impl {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, lineGap = 0, capHeight = 0;  // font units
    std::map<int, std::unique_ptr<Atlas>> atlases;

    float Scale(float pixelSize) const { return stbtt_ScaleForMappingEmToPixels(&info, pixelSize); }
};

namespace {

// What the game's texts can use: ASCII, Latin-1 and Latin Extended-A, typographic punctuation, the euro.
struct Range {
    char32_t first;
    int count;
};
constexpr Range kRanges[] = {{32, 95}, {160, 224}, {0x2010, 0x17}, {0x20AC, 1}};
constexpr int kPadding = 1;  // empty texels left and above each glyph, so filtering never reaches a neighbour

}  // namespace

std::string Font::DefaultPath() { return OOBLECK_DEFAULT_FONT; }

std::unique_ptr<Font> Font::FromFile(const std::string& path, std::string* error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        if (error) *error = path + ": cannot open font file";
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    // Sized up front: growing as it reads would leave the font with a third more memory than it is.
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    file.seekg(0, std::ios::beg);
    if (size > 0) {
        impl->data.resize(size_t(size));
        file.read(reinterpret_cast<char*>(impl->data.data()), size);
        impl->data.resize(size_t(file.gcount()));
    }
    int offset = stbtt_GetFontOffsetForIndex(impl->data.data(), 0);
    if (impl->data.empty() || offset < 0 || !stbtt_InitFont(&impl->info, impl->data.data(), offset)) {
        if (error) *error = path + ": not a TrueType font";
        return nullptr;
    }
    stbtt_GetFontVMetrics(&impl->info, &impl->ascent, &impl->descent, &impl->lineGap);
    int x0, y0, x1, y1;
    impl->capHeight = stbtt_GetCodepointBox(&impl->info, 'H', &x0, &y0, &x1, &y1) ? y1 : impl->ascent;

    std::unique_ptr<Font> font(new Font());
    font->_path = path;
    font->_impl = std::move(impl);
    return font;
}

Font::~Font() = default;

float Font::Ascent(float pixelSize) const { return float(_impl->ascent) * _impl->Scale(pixelSize); }
float Font::Descent(float pixelSize) const { return float(_impl->descent) * _impl->Scale(pixelSize); }
float Font::LineHeight(float pixelSize) const {
    return float(_impl->ascent - _impl->descent + _impl->lineGap) * _impl->Scale(pixelSize);
}
float Font::CapHeight(float pixelSize) const { return float(_impl->capHeight) * _impl->Scale(pixelSize); }

Font::Atlas& Font::AtlasFor(int pixelSize) {
    auto& slot = _impl->atlases[pixelSize];
    if (slot) return *slot;
    slot = std::make_unique<Atlas>();
    Atlas& atlas = *slot;
    const stbtt_fontinfo& info = _impl->info;
    const float scale = _impl->Scale(float(pixelSize));

    // The glyphs the font has, and the box each needs with its padding.
    std::vector<char32_t> codepoints;
    std::vector<int> indices;
    std::vector<stbrp_rect> rects;
    for (const Range& range : kRanges) {
        for (int k = 0; k < range.count; ++k) {
            const char32_t codepoint = range.first + char32_t(k);
            const int index = stbtt_FindGlyphIndex(&info, int(codepoint));
            if (index == 0) continue;
            int x0, y0, x1, y1;
            stbtt_GetGlyphBitmapBox(&info, index, scale, scale, &x0, &y0, &x1, &y1);
            stbrp_rect rect{};
            rect.id = int(rects.size());
            rect.w = x1 - x0 + kPadding;
            rect.h = y1 - y0 + kPadding;
            codepoints.push_back(codepoint);
            indices.push_back(index);
            rects.push_back(rect);
        }
    }
    // Grow until every glyph fits; ~350 glyphs of about 0.6 em squared each.
    int side = 128;
    while (side * side < 350 * pixelSize * pixelSize * 6 / 10 && side < 4096) side *= 2;
    for (;; side *= 2) {
        // Packed inside the side less the padding, so the last row and column keep theirs too.
        std::vector<stbrp_node> nodes(size_t(side - kPadding));
        stbrp_context packer;
        stbrp_init_target(&packer, side - kPadding, side - kPadding, nodes.data(), int(nodes.size()));
        if (stbrp_pack_rects(&packer, rects.data(), int(rects.size())) || side >= 8192) break;
    }
    atlas.side = side;
    for (const stbrp_rect& rect : rects) {
        if (!rect.was_packed) continue;
        const auto i = size_t(rect.id);
        int advance, lsb, x0, y0, x1, y1;
        stbtt_GetGlyphHMetrics(&info, indices[i], &advance, &lsb);
        stbtt_GetGlyphBitmapBox(&info, indices[i], scale, scale, &x0, &y0, &x1, &y1);
        const int x = rect.x + kPadding, y = rect.y + kPadding;
        const int width = rect.w - kPadding, height = rect.h - kPadding;
        Glyph glyph;
        glyph.quad.x0 = static_cast<unsigned short>(x);
        glyph.quad.y0 = static_cast<unsigned short>(y);
        glyph.quad.x1 = static_cast<unsigned short>(x + width);
        glyph.quad.y1 = static_cast<unsigned short>(y + height);
        glyph.quad.xadvance = scale * float(advance);
        glyph.quad.xoff = float(x0);
        glyph.quad.yoff = float(y0);
        glyph.quad.xoff2 = float(x0 + width);
        glyph.quad.yoff2 = float(y0 + height);
        glyph.index = indices[i];
        atlas.glyphs.emplace(codepoints[i], glyph);
    }
    return atlas;
}

const Font::Glyph* Font::GlyphFor(Atlas& atlas, int pixelSize, char32_t codepoint) {
    auto found = atlas.glyphs.find(codepoint);
    if (found == atlas.glyphs.end()) return nullptr;
    Glyph& glyph = found->second;
    if (!glyph.drawn) {
        glyph.drawn = true;
        const int width = glyph.quad.x1 - glyph.quad.x0, height = glyph.quad.y1 - glyph.quad.y0;
        if (width > 0 && height > 0) {
            Atlas::Drawn drawn{glyph.quad.x0, glyph.quad.y0, width, height,
                               std::vector<unsigned char>(size_t(width) * size_t(height), 0)};
            const float scale = _impl->Scale(float(pixelSize));
            stbtt_MakeGlyphBitmapSubpixel(&_impl->info, drawn.coverage.data(), width, height, width, scale,
                                          scale, 0, 0, glyph.index);
            atlas.pending.push_back(std::move(drawn));
        }
    }
    return &glyph;
}

const Texture& Font::AtlasTexture(int pixelSize) {
    Atlas& atlas = AtlasFor(pixelSize);
    if (!atlas.texture) atlas.texture = Texture::CoverageMask(atlas.side, atlas.side);
    for (const Atlas::Drawn& drawn : atlas.pending)
        atlas.texture->SetCoverage(drawn.x, drawn.y, drawn.width, drawn.height, drawn.coverage.data());
    atlas.pending.clear();
    return *atlas.texture;
}

namespace {

struct Line {
    std::vector<GlyphQuad> quads;  // x from the line's start, y from the baseline
    float width = 0;
};

}  // namespace

TextLayout Font::Layout(std::span<const TextRun> runs, float pixelSize, PixelRect rect, TextAlign align,
                        std::span<const Sprite> sprites) {
    const int size = std::max(1, int(std::lround(pixelSize)));
    Atlas& atlas = AtlasFor(size);
    const float scale = _impl->Scale(float(size));
    const float capHeight = std::round(CapHeight(float(size)));

    std::vector<Line> lines(1);
    float penX = 0;
    char32_t previous = 0;
    auto addGlyph = [&](char32_t codepoint) {
        const Glyph* glyph = GlyphFor(atlas, size, codepoint);
        if (!glyph) glyph = GlyphFor(atlas, size, U'?');
        if (!glyph) return;
        if (previous)
            penX += float(stbtt_GetCodepointKernAdvance(&_impl->info, int(previous), int(codepoint))) * scale;
        previous = codepoint;
        float y = 0;
        stbtt_aligned_quad q;
        stbtt_GetPackedQuad(&glyph->quad, atlas.side, atlas.side, 0, &penX, &y, &q, 1);
        if (q.x1 > q.x0 && q.y1 > q.y0)  // spaces have no quad
            lines.back().quads.push_back({{q.x0, -q.y1}, {q.x1, -q.y0}, {q.s0, 1 - q.t1}, {q.s1, 1 - q.t0}});
    };
    for (const TextRun& run : runs) {
        if (run.sprite >= 0) {
            if (size_t(run.sprite) >= sprites.size()) continue;
            const Sprite& sprite = sprites[size_t(run.sprite)];
            float width = std::round(capHeight * sprite.Aspect());
            float x = std::round(penX);
            lines.back().quads.push_back(
                {{x, 0}, {x + width, capHeight}, {sprite.u0, sprite.v0}, {sprite.u1, sprite.v1}, run.sprite});
            penX = x + width;
            previous = 0;
            continue;
        }
        for (char32_t c : DecodeUtf8(run.text)) {
            if (c == U'\n') {
                lines.back().width = penX;
                lines.emplace_back();
                penX = 0;
                previous = 0;
            } else if (c != U'\r') {
                addGlyph(c);
            }
        }
    }
    lines.back().width = penX;

    const float ascent = Ascent(float(size)), descent = Descent(float(size));
    const float lineHeight = LineHeight(float(size));
    TextLayout layout;
    layout.pixelSize = size;
    layout.size.y = (ascent - descent) + lineHeight * float(lines.size() - 1);
    const float top = rect.y + rect.height / 2 + layout.size.y / 2;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        layout.size.x = std::max(layout.size.x, line.width);
        float x = rect.x;
        if (align == TextAlign::Centre) x += (rect.width - line.width) / 2;
        if (align == TextAlign::Right) x += rect.width - line.width;
        glm::vec2 origin{std::round(x), std::round(top - ascent - lineHeight * float(i))};
        for (GlyphQuad quad : line.quads) {
            quad.min += origin;
            quad.max += origin;
            layout.quads.push_back(quad);
        }
    }
    return layout;
}

glm::vec2 Font::Measure(std::span<const TextRun> runs, float pixelSize, std::span<const Sprite> sprites) {
    return Layout(runs, pixelSize, {}, TextAlign::Left, sprites).size;
}

std::vector<char32_t> DecodeUtf8(const std::string& text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        unsigned char c = s[i];
        size_t extra = 0;
        char32_t value = 0;
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1, value = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, value = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, value = c & 0x07;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool ok = i + extra < n;
        for (size_t k = 1; ok && k <= extra; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                ok = false;
            else
                value = (value << 6) | (s[i + k] & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(value);
        i += extra + 1;
    }
    return out;
}

}  // namespace oob
