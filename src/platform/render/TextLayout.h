// Text laid out for drawing: what Font::Layout returns and Renderer::DrawText draws.
// A label is a sequence of runs, each a UTF-8 string or an inline sprite (the money gem, say).
#pragma once

#include <glm/vec2.hpp>
#include <string>
#include <vector>

namespace oob {

enum class TextAlign { Left, Centre, Right };

struct TextRun {
    std::string text;
    int sprite = -1;  // index into the sprite set passed along; -1 for a text run

    static TextRun Text(std::string text) { return {std::move(text), -1}; }
    static TextRun Icon(int sprite) { return {{}, sprite}; }
};

// One textured rectangle, in pixels, y up. A sprite's uv is in 0..1; a glyph's is in its atlas's
// texels from the top left, since the atlas may grow taller after the text was laid out.
struct GlyphQuad {
    glm::vec2 min, max;
    glm::vec2 uvMin, uvMax;
    int sprite = -1;  // -1: a glyph from the font atlas
};

struct TextLayout {
    std::vector<GlyphQuad> quads;
    glm::vec2 size{0, 0};  // widest line's advance, and the height of all line boxes
    int pixelSize = 0;     // the atlas the glyph quads refer to
};

}  // namespace oob
