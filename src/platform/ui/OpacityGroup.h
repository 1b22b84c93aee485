// A UI element that sets the opacity of its whole subtree at once and decides whether the
// subtree takes pointer input. Panels fade through it; buttons ask it before they accept a click.
#pragma once

#include "platform/content/FieldOptions.h"
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace oob {

class OpacityGroup : public Component {
public:
    using Component::Component;

    float Opacity() const { return _opacity; }
    void SetOpacity(float opacity) { _opacity = opacity; }
    bool BlocksInput() const { return _blocksInput; }
    void SetBlocksInput(bool blocks) { _blocksInput = blocks; }

    // Product of the opacities of every group on the object and its ancestors.
    static float EffectiveOpacity(const SceneObject& object);
    // True when every group on the object and its ancestors blocks input (takes it).
    static bool TakesInput(const SceneObject& object);

    template <class F>
    static void Describe(F& f) {
        f.Field("opacity", &OpacityGroup::_opacity, Range{0, 1});
        f.Field("blocksInput", &OpacityGroup::_blocksInput);
    }

private:
    float _opacity = 1;
    bool _blocksInput = true;
};

}  // namespace oob
