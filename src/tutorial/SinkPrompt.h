// The TAP prompt for a runner sinking in a pool, in every level: sinking is deadly everywhere but in
// the first tutorial, whose pools keep their own prompts. Sits beside the state machine and takes the
// pools of the level manager's level at every start of play.
#pragma once

#include "game/LevelManager.h"
#include "game/UIManager.h"
#include "oobleck/OobleckSimulation.h"
#include "platform/content/ComponentNeeds.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "ui/ProcessPanel.h"

#include <utility>
#include <vector>

namespace oob {

class SinkPrompt : public Component {
public:
    using Component::Component;

    void OnFirstEnabled() override;
    void OnDestroyed() override;
    void HandleOnUiStateChange(UIManager::State o, UIManager::State n);
    // Shows the TAP prompt when the runner starts sinking and clears the line when it stops.
    void HandlePlayerDrownStateChange(bool arg);

    template <class F>
    static void Describe(F&) {}
    static void Needs(ComponentNeeds& n) {
        n.InScene<UIManager>();
        n.InScene<LevelManager>();
        n.InScene<ProcessPanel>();
    }

private:
    void Unsubscribe();

    EventHandle _stateHandler = 0;
    std::vector<std::pair<Ref<OobleckSimulation>, EventHandle>> _pools;
};

}  // namespace oob
