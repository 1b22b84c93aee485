// One pool of oobleck on the path: its record and the queries the player reads in its fixed step
// (solid, walkable, drowning values), and its reactions: the trigger calls of the character, the solid
// timer, the contact point and effects, and every frame the drowning and its escape taps. The pool's
// first child is its FluidSurface, whose local unit cube is the fluid box; its local scale is the box.
#pragma once

#include "audio/SoundHolder.h"
#include "game/GameData.h"
#include "game/UIManager.h"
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
class PlayerPhysics;
class Template;

class OobleckSimulation : public Component {
public:
    using Component::Component;

    void OnCreated() override { controllable = true; }
    void OnFirstEnabled() override;
    void OnFrame() override;
    void OnTriggerEnter(Component& otherCollider) override;
    void OnTriggerExit(Component& otherCollider) override;
    // The box, the solid state and what is left of its time, and the drowning.
    void HashState(StateHash& hash) const override;

    // Forgets the character: on trigger exit and on the player's punch.
    void PlayerObleckExit();

    bool IsSolid() const { return _isSolid; }
    bool IsWalkable() const { return _isSolid || !IsPlayerInBounds(); }
    float DrownSpeed() const { return _drownSpeed; }
    bool ExitJump() const { return _exitJump; }
    float SpeedFactor() const { return _speedFactor; }
    // The character is inside the pool and away from both end zones (nonDrownBounds long each).
    bool IsPlayerInBounds() const;

    // The z range, in the surface's unit length, that keeps an effect 1.5 world units from either end;
    // 0 for a pool shorter than 3, which puts the effect at its middle.
    float EffectLimit() const;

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
    // Whether the running solid time came from a snatch landing, for the trace.
    bool _solidBySnatch = false;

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
    static void Needs(ComponentNeeds& n) {
        n.InScene<GameData>();
        n.InScene<UIManager>();
        n.InScene<SoundHolder>();
    }

private:
    void SpawnCrackParts(PlayerPhysics& player, bool isSnatch);
    void CreateContact(SceneObject& contactedBody);
    void RemoveContact();
    Routine SetToSolidState(float delay);

    // Drowning and escape (OobleckSimulationDrowning.cpp).
    void StartPlayerDrowning();
    void PlayerDrownUpdate();
    void StopPlayerDrowning();
    void SpawnDrownClickParts();
    void PlayRimAnimation();
    // Spawns an instance of an effect template on the surface at the character's place along the pool.
    SceneObject* SpawnOnSurface(const Template& effect, glm::vec3 characterWorld);
};

}  // namespace oob
