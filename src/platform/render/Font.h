// A TrueType font (stb_truetype) with one glyph atlas per pixel size; a glyph is placed and drawn
// in its size's atlas when some text first uses it. Loaded once at start from a settable path; UI labels
// measure and lay out text with it. Layout needs no GL; AtlasTexture uploads and so needs the context.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/render/PixelRect.h"
#include "platform/render/TextLayout.h"
#include "platform/render/Texture.h"

namespace oob {

class Font {
public:
    // DejaVu Sans Bold from the system's fonts-dejavu-core.
    static std::string DefaultPath();
    // A larger file is refused before it is read; fonts with many scripts run to a few tens of MiB.
    static constexpr std::uintmax_t kMaxFileBytes = 64u << 20;
    // Null with *error naming the file when it is missing, not a regular file, larger than kMaxFileBytes,
    // or not a TrueType font whose tables lie within the file (see CheckFontTables).
    static std::unique_ptr<Font> FromFile(const std::string& path, std::string* error);
    // The same on the file's bytes; `name` is for the message and Path().
    static std::unique_ptr<Font> FromBytes(std::string bytes, const std::string& name, std::string* error);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Metrics at an em size in pixels; descent is negative (below the baseline).
    float Ascent(float pixelSize) const;
    float Descent(float pixelSize) const;
    float LineHeight(float pixelSize) const;
    float CapHeight(float pixelSize) const;

    // The block's size: widest line and total height of the line boxes. Lines break at '\n'.
    glm::vec2 Measure(std::span<const TextRun> runs, float pixelSize, std::span<const Sprite> sprites = {});
    // Lines aligned horizontally in rect, the block centred vertically; quads are snapped to whole pixels
    // and pixelSize is rounded to a whole size (one atlas each).
    // A sprite is as tall as a capital letter and stands on the baseline.
    TextLayout Layout(std::span<const TextRun> runs, float pixelSize, PixelRect rect, TextAlign align,
                      std::span<const Sprite> sprites = {});

    // A coverage mask: white, with the glyphs' coverage as alpha. Brought up to date with the
    // glyphs laid out so far, so call it after Layout. An atlas that grows gets a new, taller
    // texture; the old one stays alive until ReleaseRetired, for quads already queued with it.
    const Texture& AtlasTexture(int pixelSize);
    // Once nothing queued samples an earlier texture (after a frame's UI is drawn).
    void ReleaseRetired();
    const std::string& Path() const { return _path; }

private:
    struct Impl;
    struct Atlas;
    Font() = default;
    struct Glyph;
    Atlas& AtlasFor(int pixelSize);
    // Null when the font lacks the glyph, the character set does not include it or the atlas is full.
    const Glyph* GlyphFor(Atlas& atlas, int pixelSize, char32_t codepoint);
    // The top left of a free box of that size, growing the atlas if needed; false when it cannot.
    static bool Place(Atlas& atlas, int width, int height, int* x, int* y);

    std::string _path;
    std::unique_ptr<Impl> _impl;
};

// Decodes UTF-8; a malformed sequence yields U+FFFD and resynchronises at the next byte.
std::vector<char32_t> DecodeUtf8(const std::string& text);

}  // namespace oob
