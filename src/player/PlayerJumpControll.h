// Turns the one pointer into jumps: a timed rise of the body by a fixed height in the fixed step,
// while the player's physics holds gravity off. Sits on the player's body beside PlayerPhysics;
// switched on when play starts and off on win or fail.
#pragma once

#include "game/UIManager.h"
#include "game/GameData.h"
#include "platform/content/ComponentNeeds.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/Tween.h"
#include "player/PlayerPhysics.h"

namespace oob {


class PlayerJumpControll : public Component {
public:
    using Component::Component;

    void OnFirstEnabled() override;
    void OnDestroyed() override;
    void OnFrame() override;

    void Jump();
    void StopJump();
    void HandleOnPunch();
    void HandleOnObleckTouch();
    void HandleOnUiStateChanged(UIManager::State oldState, UIManager::State newState);

    bool IsInJump() const { return _jumpTween.IsActive(); }
    bool IsObleckExitJump() const { return _obleckExitJump; }

    Event<> OnJump;

    template <class F>
    static void Describe(F&) {}
    static void Needs(ComponentNeeds& n) {
        n.OnObject<PlayerPhysics>();
        n.InScene<UIManager>();
        n.InScene<GameData>();
        n.InScene<SoundHolder>();
    }

private:
    bool _obleckExitJump = false;
    Tween _jumpTween;
    Ref<PlayerPhysics> _physics;
    EventHandle _stateHandler = 0;
    long _playStartFrame = -1;  // the frame of the change to Process, whose pointer belongs to PLAY
};

}  // namespace oob
