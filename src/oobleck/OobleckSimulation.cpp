#include "oobleck/OobleckSimulation.h"

#include "game/GameData.h"
#include "oobleck/FluidSurface.h"
#include "platform/core/SceneObject.h"
#include "player/PlayerJumpControll.h"

namespace oob {

void OobleckSimulation::OnFirstEnabled() { _fluid = GetComponentInChildren<FluidSurface>(true); }

bool OobleckSimulation::IsPlayerInBounds() const {
    if (!_playerBody || !_fluid) return false;
    const float z = _fluid->Object().InverseTransformPoint(_playerBody->Object().WorldPosition()).z;
    const float bound = 0.5f - GameData::Default().nonDrownBounds / Object().LocalScale().z;
    return z < bound && z > -bound;
}

}  // namespace oob
