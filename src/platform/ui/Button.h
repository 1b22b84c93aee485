// A UI element that raises onClick when the pointer is pressed over it and released over it,
// while its object is active and every opacity group above it takes input. Checked in its per-frame update.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Event.h"

namespace oob {

class Button : public Component {
public:
    using Component::Component;

    void OnFrame() override;

    // Active, interactable, and no opacity group on it or its ancestors refuses input.
    bool TakesInput() const;

    bool interactable = true;
    Event<> onClick;

    template <class F>
    static void Describe(F& f) {
        f.Field("interactable", &Button::interactable);
    }

private:
    bool _pressedInside = false;
    long _lastFrame = -1;
};

}  // namespace oob
