// The root of the player: sets the path follower's speed every frame, turns the body toward the
// camera before the run and after a win, and detects the win at the end of the path. Sits on the
// player's root with the path follower; the body (first child) carries the other player parts.
#pragma once

#include "game/CameraSystem.h"
#include "game/GameData.h"
#include "game/UIManager.h"
#include "platform/content/ComponentNeeds.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/path/PathFollower.h"

namespace oob {

class PlayerPhysics;
class PlayerRagdoll;
class PlayerJumpControll;

class PlayerLifecycle : public Component {
public:
    using Component::Component;
    static PlayerLifecycle& Default() { return *_default.Get(); }
    static bool IsRegistered() { return static_cast<bool>(_default); }

    void OnCreated() override { _default = this; }
    void OnFirstEnabled() override;
    void OnFrame() override;
    void OnFixedStep() override;

    void Win();
    float Speed() const;

    // Written by the snatch control while a snatch runs.
    bool isSnatching = false;
    Event<> OnWin;

    template <class F>
    static void Describe(F&) {}
    static void Needs(ComponentNeeds& n) {
        n.OnObject<PathFollower>();
        n.InScene<UIManager>();
        n.InScene<GameData>();
        n.InScene<CameraSystem>();
    }

private:
    void BodyFacing(float h);

    static Ref<PlayerLifecycle> _default;
    Ref<PathFollower> _follower;
    Ref<PlayerPhysics> _physics;
    Ref<PlayerRagdoll> _ragdoll;
    Ref<PlayerJumpControll> _jump;
};

}  // namespace oob
