// The second level's prompt: shows "DON'T HIT THE GLASS" in the in-game display each time play starts.
// Sits in the second level's template; subscribes to the state machine when first enabled.
#pragma once

#include "game/GameData.h"
#include "game/UIManager.h"
#include "platform/content/ComponentNeeds.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "ui/ProcessPanel.h"

namespace oob {

class SecondTutorial : public Component {
public:
    using Component::Component;

    static constexpr const char* kGlassText = "DON'T HIT THE GLASS";

    void OnFirstEnabled() override;
    // The state machine outlives the levels: the handler goes with the level.
    void OnDestroyed() override;
    void HandleOnUiStateChange(UIManager::State o, UIManager::State n);

    template <class F>
    static void Describe(F&) {}
    static void Needs(ComponentNeeds& n) {
        n.InScene<GameData>();
        n.InScene<UIManager>();
        n.InScene<ProcessPanel>();
    }

private:
    EventHandle _stateHandler = 0;
};

}  // namespace oob
