/*
 * Works out UI rectangles from anchors and keeps each object's local position in step with them. A
 * rect depends on its parent's, so the standalone queries recurse upward until a canvas or the
 * screen ends the chain, while Place is handed the parent's rect. Place remembers the anchor point
 * and offset it last applied, and uses them to tell a written field from a moved object.
 */
#include "platform/ui/UIRect.h"

#include <algorithm>
#include <cstring>
#include <glm/common.hpp>

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"

namespace oob {
namespace {

Rect2 ScreenPixels() {
    const glm::vec2 size(Canvas::ScreenSize());
    return {0, 0, size.x, size.y};
}

Rect2 ParentRectOf(const SceneObject& object) {
    return object.Parent() ? LocalRectOf(*object.Parent()) : ScreenPixels();
}

bool SameBits(glm::vec3 a, glm::vec3 b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

// With a parent 1000 wide, anchors 0 and 1 and a sizeDelta of -40, the width is 960.
glm::vec2 UIRect::SizeIn(const Rect2& parent) const { return parent.Size() * (anchorMax - anchorMin) + sizeDelta; }

Rect2 UIRect::LocalRectIn(const Rect2& parent) const {
    const glm::vec2 size = SizeIn(parent);
    const glm::vec2 min = -pivot * size;
    return {min.x, min.y, size.x, size.y};
}

glm::vec2 UIRect::AnchorPointIn(const Rect2& parent) const {
    // For a parent from -500 to 500, anchors 0.5 and 1 and pivot 0.5 give -500 + 1000 * 0.75 =
    // 250.
    return parent.Min() + parent.Size() * (anchorMin + (anchorMax - anchorMin) * pivot);
}

glm::vec2 UIRect::Size() const { return SizeIn(ParentRectOf(Object())); }
Rect2 UIRect::LocalRect() const { return LocalRectIn(ParentRectOf(Object())); }
glm::vec2 UIRect::AnchorPoint() const { return AnchorPointIn(ParentRectOf(Object())); }

Rect2 UIRect::ScreenRect() const { return ScreenRectOf(Object()); }

void UIRect::ApplyLayout() {
    if (!GetComponent<Canvas>()) Place(ParentRectOf(Object()));  // the canvas places itself on the screen
}

void UIRect::Place(const Rect2& parent) {
    const glm::vec2 anchor = AnchorPointIn(parent);
    glm::vec3 position = Object().LocalPosition();
    if (!_placed || anchoredPosition != _appliedPosition) {
        // First placement, or code wrote the field: the field is the truth this once.
        position.x = anchor.x + anchoredPosition.x;
        position.y = anchor.y + anchoredPosition.y;
    } else {
        // Adds only the anchor's shift, so a move made through the transform survives: when the
        // anchor goes from 100 to 120, an object at 130 ends at 150.
        position.x += anchor.x - _anchorPoint.x;
        position.y += anchor.y - _anchorPoint.y;
    }
    // Unchanged, it keeps the world placements below it cached.
    if (!SameBits(position, Object().LocalPosition())) Object().SetLocalPosition(position);
    anchoredPosition = glm::vec2(position) - anchor;
    // The two must match on leaving, because the next call takes a difference for a write to the
    // field.
    _appliedPosition = anchoredPosition;
    _anchorPoint = anchor;
    _placed = true;
}

Rect2 PlainRectIn(const SceneObject& object, const Rect2& parent) {
    const glm::vec2 origin(object.LocalPosition());
    glm::vec2 scale(object.LocalScale());
    // A zero scale cannot be divided by, so that axis counts as unscaled.
    scale = glm::vec2(scale.x == 0 ? 1.0f : scale.x, scale.y == 0 ? 1.0f : scale.y);
    // A parent span of 0 to 100, seen from an origin of 20 at scale 2, becomes -10 to 40.
    return Rect2::FromMinMax((parent.Min() - origin) / scale, (parent.Max() - origin) / scale);
}

Rect2 LocalRectOf(const SceneObject& object) {
    if (const auto* canvas = object.GetComponent<Canvas>()) return canvas->LocalRect();
    if (const auto* rect = object.GetComponent<UIRect>()) return rect->LocalRect();
    return PlainRectIn(object, ParentRectOf(object));
}

Rect2 ScreenRectOf(const SceneObject& object) {
    const Rect2 local = LocalRectOf(object);
    const glm::mat4 world = object.WorldMatrix();
    glm::vec2 min(0), max(0);
    // All four corners are needed, since under rotation any of them can be the outermost.
    const glm::vec2 corners[] = {
        local.Min(), {local.Max().x, local.y}, local.Max(), {local.x, local.Max().y}};
    for (int i = 0; i < 4; ++i) {
        const glm::vec2 p(world * glm::vec4(corners[i], 0, 1));
        // The first corner seeds the bounds; starting from zero would stretch them to the screen's
        // origin.
        min = i == 0 ? p : glm::min(min, p);
        max = i == 0 ? p : glm::max(max, p);
    }
    return Rect2::FromMinMax(min, max);
}

glm::vec2 ScreenCentre01(const SceneObject& object) {
    const glm::vec2 centre = ScreenRectOf(object).Centre();
    const glm::vec2 screen(Canvas::ScreenSize());
    // Pixels count up from the bottom, so y is flipped: 480 on a screen 1920 high gives 0.75.
    return {centre.x / screen.x, 1 - centre.y / screen.y};
}

std::optional<glm::vec2> ScreenCentre01(const Scene& scene, const std::string& objectName) {
    const SceneObject* object = scene.FindObject(objectName);
    if (!object) return std::nullopt;
    return ScreenCentre01(*object);
}

}  // namespace oob
