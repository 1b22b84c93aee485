// The SceneRenderer's UI pass: a canvas's subtree in hierarchy order, parents under their children.
#include <array>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/render/SceneRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLabel.h"

namespace oob {
namespace {

PixelRect Pixels(const Rect2& rect) { return {rect.x, rect.y, rect.width, rect.height}; }

TextAlign AlignOf(TextLabel::Alignment alignment) {
    switch (alignment) {
        case TextLabel::Alignment::Centre:
            return TextAlign::Centre;
        case TextLabel::Alignment::Right:
            return TextAlign::Right;
        default:
            return TextAlign::Left;
    }
}

// Font sizes a label under a scale animation is drawn from: every size a tween passes through would
// otherwise bake an atlas of its own, a hitch each time.
int AnimatedAtlasSize(float pixelSize) {
    static constexpr std::array<int, 22> kSizes{6,  8,  10, 12, 14, 16,  20,  24,  28,  32,  40,
                                                48, 56, 64, 80, 96, 112, 128, 160, 192, 256, 320};
    for (int size : kSizes)
        if (float(size) >= pixelSize) return size;
    return int(std::lround(pixelSize));
}

}  // namespace

void SceneRenderer::DrawCanvas(const SceneObject& object) {
    if (!object.ActiveSelf() || object.IsDestroyed()) return;
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        const Component& component = object.ComponentAt(i);
        if (!component.IsAlive() || !component.IsEnabled()) continue;
        if (const auto* image = dynamic_cast<const Image*>(&component)) {
            DrawImage(*image);
        } else if (const auto* label = dynamic_cast<const TextLabel*>(&component)) {
            DrawLabel(*label);
        }
    }
    for (std::size_t i = 0; i < object.ChildCount(); ++i) DrawCanvas(object.Child(i));
}

void SceneRenderer::DrawImage(const Image& image) {
    const float opacity = image.EffectiveOpacity();
    if (opacity <= 0 || image.colour.w <= 0) return;
    const Sprite* sprite = image.sprite.empty() ? nullptr : _sprites.Find(image.sprite);
    const Rect2 rect = image.DrawRect(sprite ? sprite->Aspect() : 0.0f);
    _renderer->DrawQuad({Pixels(rect), image.colour, sprite ? *sprite : Sprite{}, opacity});
}

void SceneRenderer::DrawLabel(const TextLabel& label) {
    const float opacity = label.EffectiveOpacity();
    if (opacity <= 0 || label.colour.w <= 0) return;
    const auto& runs = label.Runs();
    if (runs.empty()) return;
    const float pixelSize = label.PixelFontSize();
    if (pixelSize < 1) return;
    _runs.clear();
    for (const TextLabel::Run& run : runs) _runs.push_back({run.text, run.sprite});
    const Rect2 rect = label.ScreenRect();
    const auto sprites = _sprites.LabelSprites();
    const Canvas* canvas = label.GetComponentInParent<Canvas>();
    const float settled = canvas ? label.fontSize * canvas->ScaleFactor() : pixelSize;
    if (std::abs(pixelSize - settled) < 0.5f) {
        // At its authored size: laid out at that exact size, crisp on whole pixels.
        _renderer->DrawText(*_font, _runs, pixelSize, Pixels(rect), AlignOf(label.alignment), label.colour,
                            opacity, sprites);
        return;
    }
    // Scaled: laid out at the next larger of a few sizes in the unscaled rect, then shrunk about its centre.
    const int atlasSize = AnimatedAtlasSize(pixelSize);
    const float shrink = pixelSize / float(atlasSize);
    const glm::vec2 centre = rect.Centre();
    const glm::vec2 size = rect.Size() / shrink;
    TextLayout layout =
        _font->Layout(_runs, float(atlasSize), {centre.x - size.x / 2, centre.y - size.y / 2, size.x, size.y},
                      AlignOf(label.alignment), sprites);
    for (GlyphQuad& quad : layout.quads) {
        quad.min = centre + (quad.min - centre) * shrink;
        quad.max = centre + (quad.max - centre) * shrink;
    }
    _renderer->DrawTextLayout(*_font, layout, label.colour, opacity, sprites);
}

}  // namespace oob
