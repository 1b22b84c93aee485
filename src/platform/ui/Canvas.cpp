#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cstring>

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/UIRect.h"

namespace oob {

namespace {

bool SameBits(glm::vec3 a, glm::vec3 b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

glm::ivec2 Canvas::_screenSize{1080, 1920};

void Canvas::SetScreenSize(int width, int height) { _screenSize = {std::max(width, 1), std::max(height, 1)}; }

glm::ivec2 Canvas::ScreenSize() { return _screenSize; }

Rect2 Canvas::SafeRect() {
    const glm::vec2 screen(_screenSize);
    const float margin = std::min(screen.x, screen.y) * kSafeMargin;
    return Rect2::FromMinMax(glm::vec2(margin), screen - margin);
}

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
    // The canvas is a root object: its local transform is its screen placement. Written only when it
    // changes, so what lies below keeps its world placement cached.
    const float scale = ScaleFactor();
    const glm::vec2 centre = glm::vec2(_screenSize) / 2.0f;
    const glm::vec3 position(centre.x, centre.y, 0), scale3(scale, scale, 1);
    if (!SameBits(Object().LocalPosition(), position)) Object().SetLocalPosition(position);
    if (!SameBits(Object().LocalScale(), scale3)) Object().SetLocalScale(scale3);
    // Layout runs every frame and the hierarchy below rarely changes: walk it again only then.
    const std::uint64_t version = GetScene().HierarchyVersion();
    if (version != _nodesVersion) {
        _nodes.clear();
        const auto add = [this](const auto& self, const SceneObject& object, int parent) -> void {
            Node node{&object, parent, object.GetComponent<Canvas>(), nullptr};
            if (!node.canvas) node.rect = object.GetComponent<UIRect>();
            _nodes.push_back(node);
            const int index = static_cast<int>(_nodes.size()) - 1;
            for (std::size_t i = 0; i < object.ChildCount(); ++i) self(self, object.Child(i), index);
        };
        add(add, Object(), -1);
        _rects.assign(_nodes.size(), Rect2{});
        _nodesVersion = version;
    }
    // Parents first, each rect from its parent's, as LocalRectOf works them out one by one.
    for (std::size_t i = 0; i < _nodes.size(); ++i) {
        const Node& node = _nodes[i];
        if (node.canvas) {
            _rects[i] = node.canvas->LocalRect();
            continue;
        }
        const Rect2& parent = _rects[static_cast<std::size_t>(node.parent)];
        if (node.rect) {
            node.rect->Place(parent);
            _rects[i] = node.rect->LocalRectIn(parent);
        } else {
            _rects[i] = PlainRectIn(*node.object, parent);
        }
    }
}

}  // namespace oob
