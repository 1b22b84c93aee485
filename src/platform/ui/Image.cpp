/*
 * Answers where and how strongly a picture is drawn, from the object's screen bounds and the
 * opacity of the groups above it.
 */
#include "platform/ui/Image.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/UIRect.h"

namespace oob {

Rect2 Image::ScreenRect() const { return ScreenRectOf(Object()); }

Rect2 Image::DrawRect(float pictureAspect) const {
    const Rect2 rect = ScreenRect();
    if (!preserveAspect || pictureAspect <= 0 || rect.height <= 0) return rect;
    glm::vec2 size = rect.Size();
    // For a 200x100 rect and a square picture, 2 > 1, so the width shrinks to 100.
    if (size.x / size.y > pictureAspect) {
        size.x = size.y * pictureAspect;
    } else {
        size.y = size.x / pictureAspect;
    }
    const glm::vec2 min = rect.Centre() - size / 2.0f;
    return {min.x, min.y, size.x, size.y};
}

float Image::EffectiveOpacity() const { return OpacityGroup::EffectiveOpacity(Object()); }

}  // namespace oob
