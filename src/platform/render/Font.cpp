#include "platform/render/Font.h"

// First: without it stb_truetype declares a stand-in packer whose types differ from the library's.
#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <map>
#include <unordered_map>

#include "platform/core/InputFile.h"
#include "platform/render/FontTables.h"

namespace oob {

// A glyph gets its place in its size's atlas when some text first uses it, packed in shelves; the
// atlas starts at a few lines of its size and grows taller when full. Most sizes show a few words,
// so an atlas stays a small fraction of what the whole character set would need.
struct Font::Glyph {
    stbtt_packedchar quad;  // x0..y1 in the atlas's texels from its top left
    int index = 0;          // the font's glyph index
    bool placed = false;
};

struct Font::Atlas {
    struct Shelf {
        int y, height, x;
    };
    int width = 0, height = 0;
    std::vector<unsigned char> coverage;  // width x height, rows from the top
    std::unordered_map<char32_t, Glyph> glyphs;
    std::vector<Shelf> shelves;
    int dirtyX0 = 0, dirtyY0 = 0, dirtyX1 = 0, dirtyY1 = 0;  // drawn since the texture was brought up to date
    std::shared_ptr<Texture> texture;
    // Textures replaced by a taller one: quads already queued for drawing may still sample them.
    std::vector<std::shared_ptr<Texture>> retired;
};

struct Font::Impl {
    std::string data;  // the file, which info points into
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
    std::string reason;
    std::optional<std::string> bytes = ReadInputFile(path, reason, {kMaxFileBytes, false});
    if (!bytes) {
        if (error) *error = reason;
        return nullptr;
    }
    return FromBytes(std::move(*bytes), path, error);
}

std::unique_ptr<Font> Font::FromBytes(std::string bytes, const std::string& path, std::string* error) {
    auto impl = std::make_unique<Impl>();
    impl->data = std::move(bytes);
    const auto* data = reinterpret_cast<const unsigned char*>(impl->data.data());
    // stb reads wherever the tables point: what it is handed must have been checked to the last byte.
    std::vector<CodepointRange> used;
    for (const Range& range : kRanges) used.push_back({range.first, range.count});
    used.push_back({U'H', 1});
    if (std::string problem = CheckFontTables({data, impl->data.size()}, used); !problem.empty()) {
        if (error) *error = path + ": not a usable TrueType font: " + problem;
        return nullptr;
    }
    const int offset = stbtt_GetFontOffsetForIndex(data, 0);
    if (offset < 0 || !stbtt_InitFont(&impl->info, data, offset)) {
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

namespace {

int PowerOfTwoAtLeast(int n) {
    int p = 1;
    while (p < n) p *= 2;
    return p;
}

}  // namespace

Font::Atlas& Font::AtlasFor(int pixelSize) {
    auto& slot = _impl->atlases[pixelSize];
    if (slot) return *slot;
    slot = std::make_unique<Atlas>();
    Atlas& atlas = *slot;
    const stbtt_fontinfo& info = _impl->info;
    const float scale = _impl->Scale(float(pixelSize));
    // About ten glyphs a shelf and two shelves at first: a title or a button's word.
    atlas.width = std::clamp(PowerOfTwoAtLeast(pixelSize * 6), 64, 4096);
    atlas.height = std::clamp(PowerOfTwoAtLeast(pixelSize * 2), 32, 4096);
    atlas.coverage.assign(size_t(atlas.width) * size_t(atlas.height), 0);
    for (const Range& range : kRanges) {
        for (int k = 0; k < range.count; ++k) {
            const char32_t codepoint = range.first + char32_t(k);
            const int index = stbtt_FindGlyphIndex(&info, int(codepoint));
            if (index == 0) continue;
            int advance, lsb, x0, y0, x1, y1;
            stbtt_GetGlyphHMetrics(&info, index, &advance, &lsb);
            stbtt_GetGlyphBitmapBox(&info, index, scale, scale, &x0, &y0, &x1, &y1);
            Glyph glyph;
            glyph.quad.x1 = static_cast<unsigned short>(x1 - x0);  // the size until it is placed
            glyph.quad.y1 = static_cast<unsigned short>(y1 - y0);
            glyph.quad.xadvance = scale * float(advance);
            glyph.quad.xoff = float(x0);
            glyph.quad.yoff = float(y0);
            glyph.quad.xoff2 = float(x1);
            glyph.quad.yoff2 = float(y1);
            glyph.index = index;
            atlas.glyphs.emplace(codepoint, glyph);
        }
    }
    return atlas;
}

bool Font::Place(Atlas& atlas, int width, int height, int* x, int* y) {
    const int w = width + kPadding, h = height + kPadding;
    if (w > atlas.width - kPadding) return false;
    for (Atlas::Shelf& shelf : atlas.shelves) {
        // A shelf much taller than the glyph would waste its height on every glyph after it.
        if (shelf.height < h || shelf.height > h * 2 || shelf.x + w > atlas.width - kPadding) continue;
        *x = shelf.x + kPadding;
        *y = shelf.y + kPadding;
        shelf.x += w;
        return true;
    }
    const int top = atlas.shelves.empty() ? 0 : atlas.shelves.back().y + atlas.shelves.back().height;
    int grown = atlas.height;
    while (top + h > grown - kPadding) grown *= 2;
    if (grown > 8192) return false;
    if (grown != atlas.height) {
        // Taller, rows from the top: what is drawn keeps its place and its texels.
        atlas.height = grown;
        atlas.coverage.resize(size_t(atlas.width) * size_t(grown), 0);
        if (atlas.texture) {
            atlas.retired.push_back(std::move(atlas.texture));
            atlas.dirtyX0 = 0, atlas.dirtyY0 = 0, atlas.dirtyX1 = atlas.width, atlas.dirtyY1 = top;
        }
    }
    atlas.shelves.push_back({top, h, w});
    *x = kPadding;
    *y = top + kPadding;
    return true;
}

const Font::Glyph* Font::GlyphFor(Atlas& atlas, int pixelSize, char32_t codepoint) {
    auto found = atlas.glyphs.find(codepoint);
    if (found == atlas.glyphs.end()) return nullptr;
    Glyph& glyph = found->second;
    if (!glyph.placed) {
        const int width = glyph.quad.x1, height = glyph.quad.y1;
        int x = 0, y = 0;
        if (width > 0 && height > 0 && !Place(atlas, width, height, &x, &y)) return nullptr;
        glyph.placed = true;
        glyph.quad.x0 = static_cast<unsigned short>(x);
        glyph.quad.y0 = static_cast<unsigned short>(y);
        glyph.quad.x1 = static_cast<unsigned short>(x + width);
        glyph.quad.y1 = static_cast<unsigned short>(y + height);
        if (width > 0 && height > 0) {
            const float scale = _impl->Scale(float(pixelSize));
            stbtt_MakeGlyphBitmapSubpixel(&_impl->info, &atlas.coverage[size_t(y) * size_t(atlas.width) + size_t(x)],
                                          width, height, atlas.width, scale, scale, 0, 0, glyph.index);
            if (atlas.dirtyX1 <= atlas.dirtyX0) {
                atlas.dirtyX0 = x, atlas.dirtyY0 = y, atlas.dirtyX1 = x + width, atlas.dirtyY1 = y + height;
            } else {
                atlas.dirtyX0 = std::min(atlas.dirtyX0, x), atlas.dirtyY0 = std::min(atlas.dirtyY0, y);
                atlas.dirtyX1 = std::max(atlas.dirtyX1, x + width);
                atlas.dirtyY1 = std::max(atlas.dirtyY1, y + height);
            }
        }
    }
    return &glyph;
}

const Texture& Font::AtlasTexture(int pixelSize) {
    Atlas& atlas = AtlasFor(pixelSize);
    if (!atlas.texture) atlas.texture = Texture::CoverageMask(atlas.width, atlas.height);
    const int x0 = atlas.dirtyX0, y0 = atlas.dirtyY0, x1 = atlas.dirtyX1, y1 = atlas.dirtyY1;
    if (x1 > x0 && y1 > y0) {
        // One update over all the glyphs drawn since: each smaller level is then remade once, not per glyph.
        std::vector<unsigned char> block(size_t(x1 - x0) * size_t(y1 - y0));
        for (int row = y0; row < y1; ++row)
            std::copy_n(&atlas.coverage[size_t(row) * size_t(atlas.width) + size_t(x0)], x1 - x0,
                        &block[size_t(row - y0) * size_t(x1 - x0)]);
        atlas.texture->SetCoverage(x0, y0, x1 - x0, y1 - y0, block.data());
    }
    atlas.dirtyX0 = atlas.dirtyY0 = atlas.dirtyX1 = atlas.dirtyY1 = 0;
    return *atlas.texture;
}

void Font::ReleaseRetired() {
    for (auto& [size, atlas] : _impl->atlases) atlas->retired.clear();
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
        stbtt_GetPackedQuad(&glyph->quad, 1, 1, 0, &penX, &y, &q, 1);
        if (q.x1 > q.x0 && q.y1 > q.y0)  // spaces have no quad
            lines.back().quads.push_back({{q.x0, -q.y1}, {q.x1, -q.y0}, {q.s0, q.t1}, {q.s1, q.t0}});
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
