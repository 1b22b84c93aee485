// The body's own motion: gravity, held still while a jump rises, a constant dive while a snatch
// runs; the surface test and its event; the sideways return to the path; the pointer marker under
// the airborne character; the fall into the water that fails the level. Sits on the player's body.
#pragma once

#include "audio/SoundHolder.h"
#include "game/GameData.h"
#include "game/UIManager.h"
#include "platform/content/ComponentNeeds.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/particles/ParticleEffect.h"
#include "player/PlayerRagdoll.h"

#include <glm/vec3.hpp>

#include <memory>

namespace oob {

class OobleckSimulation;
class Template;

class PlayerPhysics : public Component {
public:
    struct Ray {
        glm::vec3 origin;
        glm::vec3 direction;
    };

    using Component::Component;

    void OnFirstEnabled() override;
    void OnFixedStep() override;

    void OnDestroyed() override;

    void ToggleJumpState(bool arg) { _isJumpActive = arg; }
    void ToggleSnatchState(bool arg);
    // A barrier's knock at the contact point (world space): leaves any pool, ragdolls, pushes away
    // from the point, raises OnPunch. No guard: every collision punches again.
    void Punch(glm::vec3 collisionPoint);
    // Called by a pool when this body enters its trigger (arg true: record it, snap onto its top, raise
    // OnObleckTouch, forward its escape taps) and when it leaves (arg false). The outputs come from the
    // state before the call: a fall is off the surface and faster down than 1; a snatch is a dive.
    // One truth: entering drops any earlier pool's forwarding first, and a leave reported by a pool
    // other than the recorded one changes nothing.
    void ToggleObleckState(bool arg, OobleckSimulation& obleck, bool& isFall, bool& isSnatch);
    // Forgets the recorded pool and its tap forwarding (leaving it, or a punch inside it).
    void ForgetObleck();

    bool IsOnSurface() const { return _isOnSurface; }
    float VerticalSpeed() const { return _verticalSpeed; }
    bool IsSnatchActive() const { return _isSnatchActive; }
    bool IsPunched() const { return _isPunched; }
    void SetIsPunched(bool value) { _isPunched = value; }
    bool IsInObleck() const;
    bool IsObleckExitJump() const;
    float DrownSpeed() const;
    float ObleckSpeedFactor() const;

    // Authored.
    float _bouncness = 0;  // carried; nothing reads it
    float _gravityScale = 1;
    std::shared_ptr<Template> _waterFallParts;
    Ref<ParticleEffect> _playerPointerParts;
    // The pool in contact; pool contact and the punch set and clear it.
    Ref<OobleckSimulation> _obleck;

    Event<bool> OnSurfaceContactChanged;
    Event<> OnObleckTouch;
    Event<> OnPunch;
    Event<> OnObleckDrowJump;

    template <class F>
    static void Describe(F& f) {
        f.Field("_bouncness", &PlayerPhysics::_bouncness);
        f.Field("_gravityScale", &PlayerPhysics::_gravityScale);
        f.Field("_waterFallParts", &PlayerPhysics::_waterFallParts);
        f.Field("_playerPointerParts", &PlayerPhysics::_playerPointerParts);
    }
    static void Needs(ComponentNeeds& n) {
        n.OnObject<PlayerRagdoll>();
        n.InScene<UIManager>();
        n.InScene<GameData>();
        n.InScene<SoundHolder>();
    }

private:
    void GravityUpdate(float h);
    void MoveToSplinePathUpdate(float h);
    void PlayerPointerMoveUpdate(const Ray& rayDown, float h);
    void WaterFallUpdate(const Ray& rayDown);
    void SurfaceContactChange();

    bool _isOnSurface = true;
    bool _isOnSurfaceLastFrame = true;
    bool _isJumpActive = false;
    bool _isSnatchActive = false;
    float _verticalSpeed = 0;
    bool _isPunched = false;
    Ref<PlayerRagdoll> _ragdoll;
    // The one pool whose OnDrownJump this body forwards, and the handle to remove it by.
    Ref<OobleckSimulation> _forwardedObleck;
    EventHandle _drownJumpForwarding = 0;
};

}  // namespace oob
