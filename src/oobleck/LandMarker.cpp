/*
 * Runs once per marker: either the whole object is switched off and its colours are left alone, or
 * its particles take the configured colour.
 */
#include "oobleck/LandMarker.h"

#include "game/GameData.h"
#include "platform/core/SceneObject.h"
#include "platform/particles/ParticleEffect.h"

namespace oob {

void LandMarker::OnFirstEnabled() {
    const GameData& data = GameData::Default();
    if (!data.useLandMarker) {
        Object().SetActive(false);
        return;
    }
    ParticleEffect::SetStartColorInHierarchy(Object(), data.landMarkerColor);
}

}  // namespace oob
