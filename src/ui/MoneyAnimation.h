// The flying gem: a copy of the gem image flies from a point on screen to the money target with a
// sideways wobble and shrinks there; the display counts the coin when the flight ends.
#pragma once

#include "platform/content/FieldOptions.h"
#include "platform/content/Template.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/ui/UIRect.h"

#include <glm/vec3.hpp>

#include <functional>
#include <memory>

namespace oob {

class MoneyAnimation : public Component {
public:
    using Component::Component;

    // position: a world point when worldPosition is true, else a screen point in pixels.
    void PlayGemUpAnim(glm::vec3 position, std::function<void()> onComplete, bool worldPosition);

    Ref<UIRect> _moneyTarget;
    std::shared_ptr<Template> _moneyImage;
    Event<> onAnimCompleted;

    template <class F>
    static void Describe(F& f) {
        f.Field("_moneyTarget", &MoneyAnimation::_moneyTarget, Required{});
        f.Field("_moneyImage", &MoneyAnimation::_moneyImage, Required{});
    }
};

}  // namespace oob
