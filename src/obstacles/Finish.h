// The finish line: plays its particle effects when the player wins. Subscribes to the player's
// OnWin when it starts and unsubscribes when the level goes.
#pragma once

#include "platform/content/ComponentNeeds.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/particles/ParticleEffect.h"
#include "player/PlayerLifecycle.h"

#include <vector>

namespace oob {

class Finish : public Component {
public:
    using Component::Component;

    void OnFirstEnabled() override;
    void OnDestroyed() override;
    void HandleOnPlayerWin();

    // Authored; may be empty.
    std::vector<Ref<ParticleEffect>> _onPlayerWinParticles;

    template <class F>
    static void Describe(F& f) {
        f.Field("_onPlayerWinParticles", &Finish::_onPlayerWinParticles);
    }
    static void Needs(ComponentNeeds& n) { n.InScene<PlayerLifecycle>(); }

private:
    Ref<PlayerLifecycle> _player;
    EventHandle _winHandle = 0;
};

}  // namespace oob
