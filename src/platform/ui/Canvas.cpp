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
glm::vec4 Canvas::_insets{0};

void Canvas::SetScreenSize(int width, int height) { _screenSize = {std::max(width, 1), std::max(height, 1)}; }

glm::ivec2 Canvas::ScreenSize() { return _screenSize; }

Rect2 Canvas::SafeRect() {
    const glm::vec2 screen(_screenSize);
    const float margin = std::min(screen.x, screen.y) * kSafeMargin;
    const Rect2 usable = UsableRect();
    return Rect2::FromMinMax(usable.Min() + margin, usable.Max() - margin);
}

void Canvas::SetScreenInsets(float top, float right, float bottom, float left) {
    _insets = glm::max(glm::vec4(top, right, bottom, left), glm::vec4(0));
}

Rect2 Canvas::UsableRect() {
    const glm::vec2 screen(_screenSize);
    // Insets that leave nothing are ignored rather than squeezing the interface to a point.
    if (_insets.w + _insets.y >= screen.x * 0.5f || _insets.x + _insets.z >= screen.y * 0.5f)
        return {0, 0, screen.x, screen.y};
    return Rect2::FromMinMax({_insets.w, _insets.z}, {screen.x - _insets.y, screen.y - _insets.x});
}

float Canvas::ScaleFactor() const {
    const glm::vec2 screen = UsableRect().Max() - UsableRect().Min();
    const glm::vec2 reference = glm::max(referenceResolution, glm::vec2(1));
    return std::min(screen.x / reference.x, screen.y / reference.y);
}

Rect2 Canvas::ScreenRect() const {
    const Rect2 usable = UsableRect();
    const glm::vec2 size = LocalRect().Size() * ScaleFactor();
    const glm::vec2 min = usable.Min() + (usable.Size() - size) / 2.0f;
    return {min.x, min.y, size.x, size.y};
}

// Taller than the reference (a long phone): as tall as the usable part, so that the top and bottom
// anchors reach its edges. Wider (a landscape window): the reference portrait, centred.
Rect2 Canvas::LocalRect() const {
    const float tall = UsableRect().height / ScaleFactor();
    const glm::vec2 half = glm::vec2(referenceResolution.x, std::max(referenceResolution.y, tall)) / 2.0f;
    return Rect2::FromMinMax(-half, half);
}

void Canvas::Layout() {
    // The canvas is a root object: its local transform is its screen placement. Written only when it
    // changes, so what lies below keeps its world placement cached.
    const float scale = ScaleFactor();
    const Rect2 usable = UsableRect();
    const glm::vec2 centre = (usable.Min() + usable.Max()) / 2.0f;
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
