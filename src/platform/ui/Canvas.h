// The root of a screen-space UI: maps its reference resolution (1080x1920, portrait) onto the
// screen, scaled to fit whole and centred, so that UI world positions are screen pixels. The app sets
// the screen size; the canvas lays its rects out every frame and whenever Layout() is called.
#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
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
    // The part of the screen every text keeps inside: the screen less a margin for rounded corners
    // and the bezel, kSafeMargin of its shorter side on each edge.
    static Rect2 SafeRect();
    static constexpr float kSafeMargin = 0.03f;

    // Pixels per reference unit: min(screenW / refW, screenH / refH), so nothing is ever off-screen.
    float ScaleFactor() const;
    // The part of the screen the canvas covers, in pixels.
    Rect2 ScreenRect() const;
    // The canvas's own rect in its local (reference) units: centred on its origin.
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
    // Every object from the canvas's down, parents first, as found at _nodesVersion of the scene's
    // hierarchy; _rects is each node's rect during a layout.
    std::vector<Node> _nodes;
    std::vector<Rect2> _rects;
    std::uint64_t _nodesVersion = ~std::uint64_t{0};
};

}  // namespace oob
