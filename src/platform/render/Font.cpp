#include "platform/render/Font.h"

#include <stb_truetype.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <unordered_map>

namespace oob {

struct Font::Atlas {
    int side = 0;
    std::vector<unsigned char> coverage;  // side * side, rows from the top
    std::unordered_map<char32_t, stbtt_packedchar> glyphs;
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

}  // namespace

std::string Font::DefaultPath() { return OOBLECK_DEFAULT_FONT; }

std::unique_ptr<Font> Font::FromFile(const std::string& path, std::string* error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        if (error) *error = path + ": cannot open font file";
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->data.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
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

    std::vector<stbtt_pack_range> ranges;
    std::vector<std::vector<stbtt_packedchar>> chars;
    for (const Range& range : kRanges) chars.emplace_back(size_t(range.count));
    for (size_t i = 0; i < std::size(kRanges); ++i) {
        stbtt_pack_range r{};
        r.font_size = STBTT_POINT_SIZE(float(pixelSize));
        r.first_unicode_codepoint_in_range = int(kRanges[i].first);
        r.num_chars = kRanges[i].count;
        r.chardata_for_range = chars[i].data();
        ranges.push_back(r);
    }
    // Grow until every glyph fits; ~350 glyphs of about 0.6 em squared each.
    int side = 128;
    while (side * side < 350 * pixelSize * pixelSize * 6 / 10 && side < 4096) side *= 2;
    for (;; side *= 2) {
        atlas.coverage.assign(size_t(side) * size_t(side), 0);
        stbtt_pack_context context;
        int packed = 0;
        if (stbtt_PackBegin(&context, atlas.coverage.data(), side, side, 0, 1, nullptr)) {
            stbtt_PackSetSkipMissingCodepoints(&context, 1);
            packed = stbtt_PackFontRanges(&context, _impl->data.data(), 0, ranges.data(), int(ranges.size()));
            stbtt_PackEnd(&context);
        }
        if (packed || side >= 8192) break;
    }
    atlas.side = side;
    for (size_t i = 0; i < std::size(kRanges); ++i)
        for (int k = 0; k < kRanges[i].count; ++k)
            if (stbtt_FindGlyphIndex(&_impl->info, int(kRanges[i].first) + k) != 0)
                atlas.glyphs[kRanges[i].first + char32_t(k)] = chars[i][size_t(k)];
    return atlas;
}

const Texture& Font::AtlasTexture(int pixelSize) {
    Atlas& atlas = AtlasFor(pixelSize);
    if (!atlas.texture) {
        // White with coverage as alpha, so the unlit shader's colour x texture tints it.
        Bitmap image(atlas.side, atlas.side);
        for (size_t i = 0; i < atlas.coverage.size(); ++i) {
            image.rgba[i * 4 + 0] = image.rgba[i * 4 + 1] = image.rgba[i * 4 + 2] = 255;
            image.rgba[i * 4 + 3] = atlas.coverage[i];
        }
        atlas.texture = Texture::FromImage(image);
    }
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
        auto found = atlas.glyphs.find(codepoint);
        if (found == atlas.glyphs.end()) found = atlas.glyphs.find(U'?');
        if (found == atlas.glyphs.end()) return;
        if (previous)
            penX += float(stbtt_GetCodepointKernAdvance(&_impl->info, int(previous), int(codepoint))) * scale;
        previous = codepoint;
        float y = 0;
        stbtt_aligned_quad q;
        stbtt_GetPackedQuad(&found->second, atlas.side, atlas.side, 0, &penX, &y, &q, 1);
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
