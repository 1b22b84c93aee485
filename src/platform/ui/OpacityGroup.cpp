/*
 * Walks from an object up through its parents, itself included, and combines the groups found on
 * the way.
 */
#include "platform/ui/OpacityGroup.h"

namespace oob {

float OpacityGroup::EffectiveOpacity(const SceneObject& object) {
    // Without groups the result stays 1; two groups of 0.5 give 0.25.
    float opacity = 1;
    for (const SceneObject* o = &object; o; o = o->Parent()) {
        for (auto* group : o->GetComponents<OpacityGroup>()) opacity *= group->Opacity();
    }
    return opacity;
}

bool OpacityGroup::TakesInput(const SceneObject& object) {
    for (const SceneObject* o = &object; o; o = o->Parent()) {
        for (auto* group : o->GetComponents<OpacityGroup>()) {
            if (!group->BlocksInput()) return false;
        }
    }
    return true;
}

}  // namespace oob
