#include "platform/render/LabelLayout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/TextLabel.h"

namespace oob {
namespace {

// Font sizes a label under a scale animation is drawn from: every size a tween passes through would
// otherwise bake an atlas of its own, a hitch each time.
int AnimatedAtlasSize(float pixelSize) {
    static constexpr std::array<int, 22> kSizes{6,  8,  10, 12, 14, 16,  20,  24,  28,  32,  40,
                                                48, 56, 64, 80, 96, 112, 128, 160, 192, 256, 320};
    for (int size : kSizes)
        if (float(size) >= pixelSize) return size;
    return int(std::lround(pixelSize));
}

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

PixelRect Around(glm::vec2 centre, glm::vec2 size) {
    return {centre.x - size.x / 2, centre.y - size.y / 2, size.x, size.y};
}

// How much smaller than laid out the text must be for it, grown by scale about centre, to stay in safe.
float FitInside(const QuadBounds& text, glm::vec2 centre, float scale, const Rect2& safe) {
    float fit = 1;
    const auto side = [&](float reach, float room) {
        if (reach * scale > room && reach > 0) fit = std::min(fit, std::max(room, 0.0f) / (reach * scale));
    };
    side(text.max.x - centre.x, safe.Max().x - centre.x);
    side(centre.x - text.min.x, centre.x - safe.x);
    side(text.max.y - centre.y, safe.Max().y - centre.y);
    side(centre.y - text.min.y, centre.y - safe.y);
    return fit;
}

}  // namespace

QuadBounds BoundsOf(const TextLayout& layout) {
    QuadBounds bounds;
    for (std::size_t i = 0; i < layout.quads.size(); ++i) {
        bounds.min = i == 0 ? layout.quads[i].min : glm::min(bounds.min, layout.quads[i].min);
        bounds.max = i == 0 ? layout.quads[i].max : glm::max(bounds.max, layout.quads[i].max);
    }
    return bounds;
}

TextLayout LayOutLabel(Font& font, const TextLabel& label, std::span<const Sprite> sprites) {
    const float pixelSize = label.PixelFontSize();
    if (pixelSize < 1 || label.Runs().empty()) return {};
    std::vector<TextRun> runs;
    for (const TextLabel::Run& run : label.Runs()) runs.push_back({run.text, run.sprite});
    const Canvas* canvas = label.GetComponentInParent<Canvas>();
    const float settled = canvas ? label.fontSize * canvas->ScaleFactor() : pixelSize;
    const float scale = pixelSize / settled;  // the animation's, now
    const Rect2 rect = label.ScreenRect();
    const glm::vec2 centre = rect.Centre();
    const glm::vec2 settledSize = rect.Size() / std::max(scale, 1e-4f);
    const TextAlign align = AlignOf(label.alignment);
    // At its authored size: laid out at that exact size, crisp on whole pixels.
    TextLayout natural = font.Layout(runs, settled, Around(centre, settledSize), align, sprites);
    const float largest = std::max(label.largestScale, scale);
    const float size = pixelSize * FitInside(BoundsOf(natural), centre, largest, Canvas::SafeRect());
    if (std::abs(size - settled) < 0.5f) return natural;
    // Else laid out at the next larger of a few sizes in the settled rect grown to match, then shrunk
    // about its centre: the whole settled text scaled, as FitInside took it.
    const int atlasSize = AnimatedAtlasSize(size);
    const float shrink = size / float(atlasSize);
    TextLayout layout =
        font.Layout(runs, float(atlasSize), Around(centre, settledSize * (float(atlasSize) / settled)), align, sprites);
    for (GlyphQuad& quad : layout.quads) {
        quad.min = centre + (quad.min - centre) * shrink;
        quad.max = centre + (quad.max - centre) * shrink;
    }
    return layout;
}

}  // namespace oob
