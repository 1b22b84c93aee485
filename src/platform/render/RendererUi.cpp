// The Renderer's UI pass: quads batched by texture, drawn with the unlit shader in pixel coordinates.
#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/Gl.h"
#include "platform/render/Renderer.h"
#include "platform/render/RendererProgram.h"

namespace oob {

// Only one texture is held per batch, so quads come out in call order, and alternating between two
// textures costs a draw call at each switch. A null texture becomes the white one, which leaves
// the plain colour.
void Renderer::PushUi(const Texture* texture, glm::vec2 min, glm::vec2 max, glm::vec2 uvMin, glm::vec2 uvMax,
                      glm::vec4 colour) {
    if (!texture) texture = _uiWhite.get();
    if (texture != _uiTexture) {
        // The waiting vertices belong to the old texture, and FlushUi binds whatever _uiTexture
        // holds, so the flush has to come before the reassignment.
        FlushUi();
        _uiTexture = texture;
    }
    const UiVertex a{min.x, min.y, uvMin.x, uvMin.y, colour.x, colour.y, colour.z, colour.w};
    const UiVertex b{max.x, min.y, uvMax.x, uvMin.y, colour.x, colour.y, colour.z, colour.w};
    const UiVertex c{max.x, max.y, uvMax.x, uvMax.y, colour.x, colour.y, colour.z, colour.w};
    const UiVertex d{min.x, max.y, uvMin.x, uvMax.y, colour.x, colour.y, colour.z, colour.w};
    _uiVertices.insert(_uiVertices.end(), {a, b, c, a, c, d});
}

void Renderer::FlushUi() {
    if (_uiVertices.empty()) return;
    const Program& program = *Find("unlit");
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Bound directly, leaving _usedProgram as it was; DrawMeshes calls ForgetBound before it
    // relies on that record.
    program.shader->Use();
    const glm::mat4 identity(1);
    ShaderProgram::Set(program.model, identity);
    ShaderProgram::Set(program.view, identity);
    // One unit is one pixel with the origin at the bottom left: in an 800 by 600 viewport, (400,
    // 300) lands at the centre of clip space.
    ShaderProgram::Set(program.projection,
                       glm::ortho(0.0f, float(_viewport.width), 0.0f, float(_viewport.height), -1.0f, 1.0f));
    Material quadMaterial("unlit");
    Apply(program, quadMaterial);
    // Apply bound white to the first unit; the batch's texture replaces it.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, _uiTexture->Id());

    glBindVertexArray(_uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, _uiVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(_uiVertices.size() * sizeof(UiVertex)), _uiVertices.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(_uiVertices.size()));
    ++_stats.drawCalls;
    _stats.triangles += _uiVertices.size() / 3;
    _uiVertices.clear();
    glBindVertexArray(0);
}

// Fully faded quads are dropped before PushUi, where a different texture would have split the
// batch for nothing.
void Renderer::DrawQuad(const UiQuad& quad) {
    if (_textMask) return;
    glm::vec4 colour = quad.colour;
    colour.w *= quad.opacity;
    if (colour.w <= 0) return;
    PushUi(quad.sprite.texture.get(), quad.rect.Min(), quad.rect.Max(), {quad.sprite.u0, quad.sprite.v0},
           {quad.sprite.u1, quad.sprite.v1}, colour);
}

// The 2 pixel floor holds up to a size of about 22: size 20 gives 2 rather than 1.8, size 40 gives
// 3.6.
float Renderer::OutlineWidth(float pixelSize) { return std::max(2.0f, pixelSize * 0.09f); }

void Renderer::DrawTextLayout(Font& font, const TextLayout& layout, glm::vec4 colour, float opacity,
                              std::span<const Sprite> sprites) {
    glm::vec4 textColour{colour.x, colour.y, colour.z, colour.w * opacity};
    glm::vec4 spriteColour{1, 1, 1, colour.w * opacity};
    if (textColour.w <= 0 || layout.quads.empty()) return;
    if (_textMask) textColour = {1, 1, 1, textColour.w};
    const Texture& atlas = font.AtlasTexture(layout.pixelSize);
    // The batch keeps a bare pointer to the atlas until it is flushed, so the font is noted here
    // and EndFrame calls its ReleaseRetired only after the last flush.
    _uiFonts.insert(&font);
    const glm::vec2 texel{1.0f / float(atlas.Width()), 1.0f / float(atlas.Height())};
    // Glyph coordinates are in atlas pixels with v running the other way: in an atlas 512 high,
    // 128 becomes 1 - 0.25 = 0.75.
    auto letters = [&](glm::vec2 offset, glm::vec4 tint) {
        for (const GlyphQuad& quad : layout.quads) {
            if (quad.sprite >= 0) continue;
            PushUi(&atlas, quad.min + offset, quad.max + offset,
                   {quad.uvMin.x * texel.x, 1 - quad.uvMin.y * texel.y},
                   {quad.uvMax.x * texel.x, 1 - quad.uvMax.y * texel.y}, tint);
        }
    };
    if (!_textMask && _textOutline) {
        // Copies of the letters pushed out all round: two rings, so that wide outlines have no notches.
        const float width = OutlineWidth(layout.pixelSize);
        // Size 40 gives width 3.6, so 16 copies at 1.8 and 16 at 3.6, all pushed before the
        // letters that must cover them.
        const int around = width > 3 ? 16 : 8;
        const glm::vec4 outline{kOutlineColour.x, kOutlineColour.y, kOutlineColour.z, textColour.w};
        for (float reach : {width * 0.5f, width}) {
            for (int i = 0; i < around; ++i) {
                const float angle = 6.2831853f * float(i) / float(around);
                letters(reach * glm::vec2(std::cos(angle), std::sin(angle)), outline);
            }
        }
    }
    letters({0, 0}, textColour);
    if (_textMask) return;
    for (const GlyphQuad& quad : layout.quads) {
        // An index beyond the given sprites draws nothing. Sprite coordinates go through unscaled,
        // and the tint is white with the text's alpha, so icons keep their colours but fade along.
        if (quad.sprite >= 0 && size_t(quad.sprite) < sprites.size())
            PushUi(sprites[size_t(quad.sprite)].texture.get(), quad.min, quad.max, quad.uvMin, quad.uvMax,
                   spriteColour);
    }
}

void Renderer::DrawText(Font& font, std::span<const TextRun> runs, float pixelSize, PixelRect rect,
                        TextAlign align, glm::vec4 colour, float opacity, std::span<const Sprite> sprites) {
    DrawTextLayout(font, font.Layout(runs, pixelSize, rect, align, sprites), colour, opacity, sprites);
}

// Clearing _uiTexture after the flush keeps no pointer into the next frame, whose first quad then
// sets it afresh.
void Renderer::EndFrame() {
    FlushUi();
    _uiTexture = nullptr;
    for (Font* font : _uiFonts) font->ReleaseRetired();
    _uiFonts.clear();
    glUseProgram(0);
    glBindVertexArray(0);
}

void Renderer::Finish() { glFinish(); }

}  // namespace oob
