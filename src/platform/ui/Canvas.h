// The root of a screen-space UI: maps its reference resolution (1080x1920, portrait) onto the
// screen's usable part (the screen less the insets a notch or rounded corners take), scaled so that
// the reference fits whole and centred; on a screen taller than the reference it stretches to the
// usable part's top and bottom, so that on a long phone what is anchored to a corner sits in that
// corner. UI world positions are screen pixels (y up). The app sets
// the screen size; the canvas lays its rects out every frame and whenever Layout() is called.
#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <vector>

#include "platform/content/FieldOptions.h"
#include "platform/core/Component.h"
#include "platform/ui/Rect2.h"

namespace oob {

class SceneObject;
class UIRect;

class Canvas : public Component {
public:
    using Component::Component;

    // Screen size in pixels, shared by every canvas; 1080x1920 until the app says otherwise.
    static void SetScreenSize(int width, int height);
    static glm::ivec2 ScreenSize();
    // What the display's cut-outs take from each edge, in pixels (a browser page's safe-area insets);
    // none until a platform says so.
    static void SetScreenInsets(float top, float right, float bottom, float left);
    // The screen less its insets, in pixels.
    static Rect2 UsableRect();
    // The part of the screen every text keeps inside: the usable part less a margin for rounded
    // corners and the bezel, kSafeMargin of the screen's shorter side on each edge.
    static Rect2 SafeRect();
    static constexpr float kSafeMargin = 0.03f;

    // Pixels per reference unit: min(usableW / refW, usableH / refH), so nothing is ever off-screen.
    float ScaleFactor() const;
    // The part of the screen the canvas covers, in pixels.
    Rect2 ScreenRect() const;
    // The canvas's own rect in its local (reference) units: centred on its origin, the reference size,
    // taller on a taller screen.
    Rect2 LocalRect() const;

    // Places the canvas object on the screen, then every rect below it, parents first.
    void Layout();

    void OnCreated() override { Layout(); }
    void OnFirstEnabled() override { Layout(); }
    void OnFrame() override { Layout(); }

    glm::vec2 referenceResolution{1080, 1920};

    template <class F>
    static void Describe(F& f) {
        f.Field("referenceResolution", &Canvas::referenceResolution, Range{1, 16384});
    }

private:
    // An object at or below the canvas's, and what its rect is worked out from.
    struct Node {
        const SceneObject* object = nullptr;
        int parent = -1;               // index of its parent's node; -1 for the canvas's own object
        const Canvas* canvas = nullptr;  // a canvas's rect is its own
        UIRect* rect = nullptr;          // else a UIRect's is laid out in its parent's
    };

    static glm::ivec2 _screenSize;
    static glm::vec4 _insets;  // top, right, bottom, left
    // Every object from the canvas's down, parents first, as found at _nodesVersion of the scene's
    // hierarchy; _rects is each node's rect during a layout.
    std::vector<Node> _nodes;
    std::vector<Rect2> _rects;
    std::uint64_t _nodesVersion = ~std::uint64_t{0};
};

}  // namespace oob
