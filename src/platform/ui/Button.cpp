#include "platform/ui/Button.h"

#include "platform/core/Input.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/UIRect.h"

namespace oob {

bool Button::TakesInput() const {
    return interactable && IsEnabled() && Object().ActiveInHierarchy() && OpacityGroup::TakesInput(Object());
}

void Button::OnFrame() {
    const Input& input = GetInput();
    const long frame = GetTime().frameCount;
    // A press seen before a gap (the button was off) must not complete into a click later.
    if (frame != _lastFrame + 1) _pressedInside = false;
    _lastFrame = frame;

    const bool over = ScreenRectOf(Object()).Contains(input.Position());
    if (input.Pressed()) _pressedInside = over && TakesInput();
    if (input.Released()) {
        const bool click = _pressedInside && over && TakesInput();
        _pressedInside = false;
        if (click) onClick.Raise();
    }
}

}  // namespace oob
