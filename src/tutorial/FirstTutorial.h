// The first level's guide: the character sinks into a pool without control, is handed control to tap
// out, then the game slows to a standstill until the player holds the pointer, which teaches the jump.
// Sits on the level's root, above the player and the pools; the frame loop calls it every frame.
#pragma once

#include <utility>
#include <vector>

#include "game/GameData.h"
#include "platform/content/ComponentNeeds.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "ui/ProcessPanel.h"

namespace oob {

class OobleckSimulation;
class PlayerJumpControll;
class PlayerSnatchControll;

class FirstTutorial : public Component {
public:
    using Component::Component;

    static constexpr const char* kTapText = "TAP-TAP-TAP TO GET UP";
    static constexpr const char* kJumpText = "HOLD TO JUMP, RELEASE TO HIT DOWN";

    void OnFirstEnabled() override;
    void OnFrame() override;
    // Kills both time-scale tweens and puts the time scale back to 1, so that a level replaced during
    // a slow-down or a freeze leaves the next one running.
    void OnDestroyed() override;

    void SetControllableUpdate();
    void HandlePlayerDrownEnd();
    void HandlePlayerObleckTrigger(bool arg);
    Routine JumpTutorialStart();
    Routine JumpTutorialEnd();

    bool IsControllable() const { return _isControllable; }
    bool IsJumpTutorial() const { return _jumpTutorial; }
    bool IsTutorialTextFreeChange() const { return _tutorialTextFreeChange; }

    template <class F>
    static void Describe(F&) {}
    static void Needs(ComponentNeeds& n) {
        n.InScene<GameData>();
        n.InScene<ProcessPanel>();
    }

private:
    Ref<PlayerJumpControll> _playerJumpControll;
    Ref<PlayerSnatchControll> _playerSnatchControll;
    std::vector<Ref<OobleckSimulation>> _oblecksList;
    // Per listed pool: the handles of HandlePlayerDrownEnd and HandlePlayerObleckTrigger.
    std::vector<std::pair<EventHandle, EventHandle>> _handlers;
    bool _isControllable = false;
    bool _tutorialTextFreeChange = false;
    bool _jumpTutorial = false;
    RoutineHandle _jumpTutorialEnd = 0;
};

}  // namespace oob
