// Background music: plays the "Soundtrack" pack one randomly drawn track after another, in game
// time, for as long as the scene exists.
#pragma once

#include "audio/SoundHolder.h"
#include "platform/content/ComponentNeeds.h"
#include "platform/core/Component.h"
#include "platform/core/Routine.h"

namespace oob {

class SoundtrackPlayer : public Component {
public:
    using Component::Component;
    void OnFirstEnabled() override;

    template <class F>
    static void Describe(F&) {}
    static void Needs(ComponentNeeds& n) { n.InScene<SoundHolder>(); }

private:
    Routine PlayNextTrack();
};

}  // namespace oob
