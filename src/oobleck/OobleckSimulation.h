// One pool of oobleck on the path: the record that the pool's behaviour writes and the queries the
// player reads in its fixed step (solid, walkable, drowning values). The pool's first child is its
// FluidSurface, whose local unit cube is the fluid box; the pool's local scale is the box's size.
#pragma once

#include "game/GameData.h"
#include "platform/content/ComponentNeeds.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/Tween.h"

#include <glm/vec4.hpp>

#include <memory>

namespace oob {

class FluidSurface;
class PlayerJumpControll;
class Template;

class OobleckSimulation : public Component {
public:
    using Component::Component;

    void OnFirstEnabled() override;

    bool IsSolid() const { return _isSolid; }
    bool IsWalkable() const { return _isSolid || !IsPlayerInBounds(); }
    float DrownSpeed() const { return _drownSpeed; }
    bool ExitJump() const { return _exitJump; }
    float SpeedFactor() const { return _speedFactor; }
    // The character is inside the pool and away from both end zones (nonDrownBounds long each).
    bool IsPlayerInBounds() const;

    // Authored.
    float _rimAnimIntensity = 0;
    Color _rimAnimColor{1, 1, 1, 1};
    std::shared_ptr<Template> _crackPartsTemplate;
    std::shared_ptr<Template> _drownClickPartsTemplate;
    // The pool's own behaviour (trigger handling, solid timer, drowning) writes these.
    bool _isSolid = false;
    bool _isPlayerDrown = false;
    float _drownSpeed = 0;
    Ref<SceneObject> _curentContact;
    Ref<PlayerJumpControll> _playerBody;
    Ref<FluidSurface> _fluid;
    Tween _rimTween;
    RoutineHandle _fluidTimer = 0;
    // Behind ExitJump and SpeedFactor; only the drowning step sets them.
    bool _exitJump = false;
    float _speedFactor = 0;

    bool tutorialDeep = false;
    bool controllable = true;
    Event<> OnDrownJump;
    Event<bool> OnPlayerDrownStateChange;
    Event<> OnPlayerTutorialDrownEnd;

    template <class F>
    static void Describe(F& f) {
        f.Field("_rimAnimIntensity", &OobleckSimulation::_rimAnimIntensity);
        f.Field("_rimAnimColor", &OobleckSimulation::_rimAnimColor);
        f.Field("_crackPartsTemplate", &OobleckSimulation::_crackPartsTemplate);
        f.Field("_drownClickPartsTemplate", &OobleckSimulation::_drownClickPartsTemplate);
    }
    static void Needs(ComponentNeeds& n) { n.InScene<GameData>(); }
};

}  // namespace oob
