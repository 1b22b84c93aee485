// The snatch: a jump begun with the pointer held charges it (the character's emission glows up), and a
// release once it is loaded dives the body straight down at GameData.dashSpeed. Sits on the player's
// body beside PlayerPhysics and PlayerJumpControll; its release step runs only while the game plays.
#pragma once

#include "game/GameData.h"
#include "game/UIManager.h"
#include "platform/content/ComponentNeeds.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/Tween.h"
#include "platform/render/Material.h"
#include "player/PlayerJumpControll.h"
#include "player/PlayerLifecycle.h"
#include "player/PlayerPhysics.h"

namespace oob {

class PlayerSnatchControll : public Component {
public:
    using Component::Component;

    void OnFirstEnabled() override;
    void OnDestroyed() override;
    void OnFrame() override;

    void StartSnatch();
    void StopSnatch();
    // Cancels the running charge: the glow snaps to black and nothing is loaded.
    void KillSnatchLoad();
    // Starts a charge: the glow rises over the charge time, then the snatch is loaded.
    RoutineHandle ActivateSnatch();

    void HandleOnJump();
    void HandleOnSurfaceContactChanged(bool arg);
    void HandleOnObleckTouch();
    void HandleOnPunched();
    void HandleOnUiStateChanged(UIManager::State oldState, UIManager::State newState);

    // The snatch became loaded (after its glow has flashed), and a dive began: for the cues.
    Event<> OnSnatchLoaded;
    Event<> OnSnatchDive;

    float SnatchActivationTime() const { return _snatchActivationTime; }
    bool IsSnatching() const { return _isSnatching; }
    bool IsSnatchLoaded() const { return _snatchLoaded; }
    // The character's own material copy, whose "_EmissionColor" the glow writes.
    const Material& PlayerMaterial() const { return *_playerMaterial; }

    // Authored.
    float _snatchActivationTime = 0.3f;
    Color _snatchLoadEmission{1, 1, 1, 1};

    template <class F>
    static void Describe(F& f) {
        f.Field("_snatchActivationTime", &PlayerSnatchControll::_snatchActivationTime, Range{0});
        f.Field("_snatchLoadEmission", &PlayerSnatchControll::_snatchLoadEmission, Range{0});
    }
    static void Needs(ComponentNeeds& n) {
        n.OnObject<PlayerPhysics>();
        n.OnObject<PlayerJumpControll>();
        n.InParents<PlayerLifecycle>();
        n.InScene<UIManager>();
        n.InScene<GameData>();
    }

private:
    Routine SnatchLoad();
    // Stops the charge routine, if one runs, without touching the glow.
    void StopCharge();
    void SetEmission(glm::vec4 colour);
    void FlashLoaded();

    bool _snatchLoaded = false;
    bool _isSnatching = false;
    Material* _playerMaterial = nullptr;
    Material _ownMaterial;  // for a body without a skinned renderer
    Tween _colorTween;
    Ref<PlayerLifecycle> _lifecycle;
    Ref<PlayerPhysics> _physics;
    Ref<PlayerJumpControll> _jumpControll;
    RoutineHandle _snatchLoadTimer = 0;
    long _chargeFrame = -1;  // the frame the running charge began in
    EventHandle _stateHandler = 0;
};

}  // namespace oob
