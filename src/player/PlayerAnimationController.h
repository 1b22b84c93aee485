// Chooses the character's clip: idle queues before the run and after a win, a loop clip picked from the
// body's state every frame of the run, and short once clips (jump start, landing, drown tap) that hold
// the loop selection off for a moment; also slows every clip with the depth in a liquid pool. Sits on the
// player's body beside PlayerPhysics, PlayerJumpControll and PlayerSnatchControll and drives the
// AnimationPlayer below it.
#pragma once

#include <vector>

#include "game/UIManager.h"
#include "platform/anim/AnimationPlayer.h"
#include "platform/anim/ClipName.h"
#include "platform/content/ComponentNeeds.h"
#include "platform/content/FieldOptions.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "player/PlayerJumpControll.h"
#include "player/PlayerPhysics.h"
#include "player/PlayerSnatchControll.h"

namespace oob {

class PlayerAnimationController : public Component {
public:
    using Component::Component;

    void OnFirstEnabled() override;
    void OnDestroyed() override;
    void OnFrame() override;

    PlayerClip GetLoopAnim(float& fade) const;
    void PlayClipQueue(const std::vector<PlayerClip>& clips);
    void PlayOnceAnim(const PlayerClip& clip, float fade, float afterFade);

    void HandleUIManagerStateChange(UIManager::State o, UIManager::State n);
    void HandleOnJump();
    void HandleOnObleckTouch();
    void HandleOnSurfaceContactChanged(bool arg);
    void HandleOnObleckDrowJump();

    // Authored with the character (its clip names).
    std::vector<PlayerClip> _idleStartAnim;
    std::vector<PlayerClip> _idleWinAnim;
    std::vector<PlayerClip> _drownJumpArmsUp;
    std::vector<PlayerClip> _dashPoseAnim;
    PlayerClip _runAnim;
    PlayerClip _fallAnim;
    PlayerClip _drownAnim;
    PlayerClip _drownJumpArmsDown;
    PlayerClip _landAnim;
    std::vector<PlayerClip> _jumpStartAnim;
    std::vector<PlayerClip> _jumpStartAnimMiror;

    template <class F>
    static void Describe(F& f) {
        // Loop Animations
        f.Field("_idleStartAnim", &PlayerAnimationController::_idleStartAnim, Required{}, NonEmpty{});
        f.Field("_idleWinAnim", &PlayerAnimationController::_idleWinAnim, Required{}, NonEmpty{});
        f.Field("_drownJumpArmsUp", &PlayerAnimationController::_drownJumpArmsUp);
        f.Field("_dashPoseAnim", &PlayerAnimationController::_dashPoseAnim, Required{}, NonEmpty{});
        f.Field("_runAnim", &PlayerAnimationController::_runAnim, Required{});
        f.Field("_fallAnim", &PlayerAnimationController::_fallAnim, Required{});
        f.Field("_drownAnim", &PlayerAnimationController::_drownAnim, Required{});
        f.Field("_drownJumpArmsDown", &PlayerAnimationController::_drownJumpArmsDown, Required{});
        // Once Animations
        f.Field("_landAnim", &PlayerAnimationController::_landAnim, Required{});
        f.Field("_jumpStartAnim", &PlayerAnimationController::_jumpStartAnim, Required{}, NonEmpty{});
        f.Field("_jumpStartAnimMiror", &PlayerAnimationController::_jumpStartAnimMiror, Required{},
                NonEmpty{});
    }
    static void Needs(ComponentNeeds& n) {
        n.OnObject<PlayerPhysics>();
        n.OnObject<PlayerJumpControll>();
        n.OnObject<PlayerSnatchControll>();
        n.InScene<UIManager>();
    }

    // The controller's own state, for tests and the trace.
    bool IsUpdateActive() const { return _isUpdateActive; }
    bool MirroredJump() const { return _mirroredJump; }
    int DashAnimId() const { return _dashAnimId; }
    const PlayerClip& CurrentLoopAnim() const { return _currentLoopAnim; }

private:
    Routine OnceAnim(PlayerClip clip, float fade, float afterFade);
    AnimationState* Play(const PlayerClip& clip, float fade);
    const PlayerClip& RandomClip(const std::vector<PlayerClip>& clips);

    bool _isUpdateActive = true;
    bool _mirroredJump = false;
    int _dashAnimId = 0;
    PlayerClip _currentLoopAnim;
    Ref<PlayerPhysics> _physics;
    Ref<PlayerJumpControll> _jumpControll;
    Ref<PlayerSnatchControll> _snatchControll;
    Ref<AnimationPlayer> _animationPlayer;

    EventHandle _stateHandler = 0;
    // The queue listens to one clip's end at a time, so a clip drawn twice in a row does not double it.
    std::weak_ptr<AnimationState> _queueState;
    EventHandle _queueHandler = 0;
};

}  // namespace oob
