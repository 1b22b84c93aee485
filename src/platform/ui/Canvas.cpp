#include "platform/ui/Canvas.h"

#include <algorithm>

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/UIRect.h"

namespace oob {

glm::ivec2 Canvas::_screenSize{1080, 1920};

void Canvas::SetScreenSize(int width, int height) { _screenSize = {std::max(width, 1), std::max(height, 1)}; }

glm::ivec2 Canvas::ScreenSize() { return _screenSize; }

float Canvas::ScaleFactor() const {
    const glm::vec2 screen(_screenSize);
    const glm::vec2 reference = glm::max(referenceResolution, glm::vec2(1));
    return std::min(screen.x / reference.x, screen.y / reference.y);
}

Rect2 Canvas::ScreenRect() const {
    const glm::vec2 size = referenceResolution * ScaleFactor();
    const glm::vec2 min = (glm::vec2(_screenSize) - size) / 2.0f;
    return {min.x, min.y, size.x, size.y};
}

Rect2 Canvas::LocalRect() const {
    return Rect2::FromMinMax(-referenceResolution / 2.0f, referenceResolution / 2.0f);
}

void Canvas::Layout() {
    // The canvas is a root object: its local transform is its screen placement.
    const float scale = ScaleFactor();
    const glm::vec2 centre = glm::vec2(_screenSize) / 2.0f;
    Object().SetLocalPosition({centre.x, centre.y, 0});
    Object().SetLocalScale({scale, scale, 1});
    const UIRect::LayoutPass pass;
    // Layout runs every frame and the hierarchy below rarely changes: walk it again only then.
    const std::uint64_t version = GetScene().HierarchyVersion();
    if (version != _rectsVersion) {
        _rects.clear();
        for (UIRect* rect : Object().GetComponentsInChildren<UIRect>(true))
            if (!rect->GetComponent<Canvas>()) _rects.push_back(rect);
        _rectsVersion = version;
    }
    for (UIRect* rect : _rects) rect->Place();
}

}  // namespace oob
