#include "platform/ui/UIRect.h"

#include <algorithm>
#include <glm/common.hpp>

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"

namespace oob {
namespace {

std::unordered_map<const SceneObject*, Rect2>* passRects = nullptr;  // of the open LayoutPass

Rect2 ScreenPixels() {
    const glm::vec2 size(Canvas::ScreenSize());
    return {0, 0, size.x, size.y};
}

Rect2 ParentRectOf(const SceneObject& object) {
    return object.Parent() ? LocalRectOf(*object.Parent()) : ScreenPixels();
}

}  // namespace

glm::vec2 UIRect::Size() const { return ParentRectOf(Object()).Size() * (anchorMax - anchorMin) + sizeDelta; }

Rect2 UIRect::LocalRect() const {
    const glm::vec2 size = Size();
    const glm::vec2 min = -pivot * size;
    return {min.x, min.y, size.x, size.y};
}

Rect2 UIRect::ScreenRect() const { return ScreenRectOf(Object()); }

glm::vec2 UIRect::AnchorPoint() const {
    const Rect2 parent = ParentRectOf(Object());
    return parent.Min() + parent.Size() * (anchorMin + (anchorMax - anchorMin) * pivot);
}

void UIRect::ApplyLayout() {
    if (!GetComponent<Canvas>()) Place();  // the canvas places itself on the screen
}

void UIRect::Place() {
    const glm::vec2 anchor = AnchorPoint();
    glm::vec3 position = Object().LocalPosition();
    if (!_placed || anchoredPosition != _appliedPosition) {
        // First placement, or code wrote the field: the field is the truth this once.
        position.x = anchor.x + anchoredPosition.x;
        position.y = anchor.y + anchoredPosition.y;
    } else {
        position.x += anchor.x - _anchorPoint.x;
        position.y += anchor.y - _anchorPoint.y;
    }
    Object().SetLocalPosition(position);
    anchoredPosition = glm::vec2(position) - anchor;
    _appliedPosition = anchoredPosition;
    _anchorPoint = anchor;
    _placed = true;
}

UIRect::LayoutPass::LayoutPass() {
    if (passRects) return;
    passRects = &_rects;
    _outer = true;
}

UIRect::LayoutPass::~LayoutPass() {
    if (_outer) passRects = nullptr;
}

namespace {

Rect2 WorkOutLocalRect(const SceneObject& object) {
    if (const auto* canvas = object.GetComponent<Canvas>()) return canvas->LocalRect();
    if (const auto* rect = object.GetComponent<UIRect>()) return rect->LocalRect();
    const Rect2 outer = ParentRectOf(object);
    const glm::vec2 origin(object.LocalPosition());
    glm::vec2 scale(object.LocalScale());
    scale = glm::vec2(scale.x == 0 ? 1.0f : scale.x, scale.y == 0 ? 1.0f : scale.y);
    return Rect2::FromMinMax((outer.Min() - origin) / scale, (outer.Max() - origin) / scale);
}

}  // namespace

Rect2 LocalRectOf(const SceneObject& object) {
    if (!passRects) return WorkOutLocalRect(object);
    if (auto it = passRects->find(&object); it != passRects->end()) return it->second;
    const Rect2 rect = WorkOutLocalRect(object);
    passRects->emplace(&object, rect);
    return rect;
}

Rect2 ScreenRectOf(const SceneObject& object) {
    const Rect2 local = LocalRectOf(object);
    const glm::mat4 world = object.WorldMatrix();
    glm::vec2 min(0), max(0);
    const glm::vec2 corners[] = {
        local.Min(), {local.Max().x, local.y}, local.Max(), {local.x, local.Max().y}};
    for (int i = 0; i < 4; ++i) {
        const glm::vec2 p(world * glm::vec4(corners[i], 0, 1));
        min = i == 0 ? p : glm::min(min, p);
        max = i == 0 ? p : glm::max(max, p);
    }
    return Rect2::FromMinMax(min, max);
}

glm::vec2 ScreenCentre01(const SceneObject& object) {
    const glm::vec2 centre = ScreenRectOf(object).Centre();
    const glm::vec2 screen(Canvas::ScreenSize());
    return {centre.x / screen.x, 1 - centre.y / screen.y};
}

std::optional<glm::vec2> ScreenCentre01(const Scene& scene, const std::string& objectName) {
    const SceneObject* object = scene.FindObject(objectName);
    if (!object) return std::nullopt;
    return ScreenCentre01(*object);
}

}  // namespace oob
