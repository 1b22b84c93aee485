// The SceneRenderer's UI pass: a canvas's subtree in hierarchy order, parents under their children.
#include <array>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/render/LabelLayout.h"
#include "platform/render/SceneRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLabel.h"

namespace oob {
namespace {

PixelRect Pixels(const Rect2& rect) { return {rect.x, rect.y, rect.width, rect.height}; }

}  // namespace

// Depth first: an object's own components are drawn in component order, then each child's whole
// subtree in child order, so deeper objects and later siblings cover what came before. An inactive
// or destroyed object returns at once, which hides everything below it too.
void SceneRenderer::DrawCanvas(const SceneObject& object) {
    if (!object.ActiveSelf() || object.IsDestroyed()) return;
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        const Component& component = object.ComponentAt(i);
        // Skips this component alone: the object's other components and its children are still
        // drawn.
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
    // An empty or unknown name leaves sprite null; the quad is still drawn, with a default Sprite
    // and an aspect of 0 passed to DrawRect.
    const Sprite* sprite = image.sprite.empty() ? nullptr : _sprites.Find(image.sprite);
    const Rect2 rect = image.DrawRect(sprite ? sprite->Aspect() : 0.0f);
    _renderer->DrawQuad({Pixels(rect), image.colour, sprite ? *sprite : Sprite{}, opacity});
}

void SceneRenderer::DrawLabel(const TextLabel& label) {
    const float opacity = label.EffectiveOpacity();
    if (opacity <= 0 || label.colour.w <= 0) return;
    const auto sprites = _sprites.LabelSprites();
    // Layout and drawing must be given the same sprites and font.
    const TextLayout layout = LayOutLabel(*_font, label, sprites);
    if (layout.quads.empty()) return;
    _renderer->DrawTextLayout(*_font, layout, label.colour, opacity, sprites);
}

}  // namespace oob
