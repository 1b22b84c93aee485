// A UI element's rectangle, placed by anchors in its parent's rect like common UI systems. The
// object's local position is the truth: layout (Canvas::Layout) only shifts it when the anchor point
// moves, so gameplay may move an element by its transform or tweens. World positions are screen pixels.
#pragma once

#include <glm/vec2.hpp>
#include <optional>
#include <string>

#include "platform/core/Component.h"
#include "platform/ui/Rect2.h"

namespace oob {

class SceneObject;
class Scene;

class UIRect : public Component {
public:
    using Component::Component;

    // Fractions of the parent's rect; apart, they stretch the element with the parent.
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    // The point of the element (0..1 of its own rect) that sits at its object's position.
    glm::vec2 pivot{0.5f, 0.5f};
    // Pivot relative to the anchor point, in reference units. Layout writes it back from the local
    // position, so it reads true after a gameplay move; writing it moves the element at the next layout.
    glm::vec2 anchoredPosition{0, 0};
    // Size minus the stretch of the anchors, in reference units.
    glm::vec2 sizeDelta{100, 100};

    template <class F>
    static void Describe(F& f) {
        f.Field("anchorMin", &UIRect::anchorMin);
        f.Field("anchorMax", &UIRect::anchorMax);
        f.Field("pivot", &UIRect::pivot);
        f.Field("anchoredPosition", &UIRect::anchoredPosition);
        f.Field("sizeDelta", &UIRect::sizeDelta);
    }

    void OnCreated() override { ApplyLayout(); }

    glm::vec2 Size() const;    // reference units
    Rect2 LocalRect() const;   // in the object's local space: the pivot at the origin
    Rect2 ScreenRect() const;  // pixels from the lower left
    // Where the anchors put the pivot in the parent's local space, before anchoredPosition.
    glm::vec2 AnchorPoint() const;
    // The same, given the parent's rect (what LocalRectOf gives for the parent).
    glm::vec2 SizeIn(const Rect2& parent) const;
    Rect2 LocalRectIn(const Rect2& parent) const;
    glm::vec2 AnchorPointIn(const Rect2& parent) const;

    // Keeps the local position on the anchors; Canvas::Layout calls it parents first. A rect on a
    // canvas's own object is left alone: the canvas places itself.
    void ApplyLayout();

private:
    friend class Canvas;
    // ApplyLayout for a rect known not to share its object with a canvas, in its parent's rect. No rect
    // depends on its own object's position, so a layout may work each rect out once, parents first.
    void Place(const Rect2& parent);

    bool _placed = false;
    glm::vec2 _anchorPoint{0, 0};
    glm::vec2 _appliedPosition{0, 0};
};

// The rect of any UI object in its local space: a canvas's, a UIRect's, or for a plain grouping
// object (a panel) the whole of its parent's. Outside any canvas the parent is the screen.
Rect2 LocalRectOf(const SceneObject& object);
// A plain grouping object's, given its parent's.
Rect2 PlainRectIn(const SceneObject& object, const Rect2& parent);
// Its bounds on the screen in pixels, what a renderer fills and a button hit-tests.
Rect2 ScreenRectOf(const SceneObject& object);
// Centre on the screen in 0..1 from the top left, as scripted input ("tap") writes positions.
glm::vec2 ScreenCentre01(const SceneObject& object);
std::optional<glm::vec2> ScreenCentre01(const Scene& scene, const std::string& objectName);

}  // namespace oob
