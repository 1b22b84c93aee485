// Applies the landing-marker settings of GameData to the marker object it sits on, once when first
// enabled: switched off when markers are not used, else every particle effect below it is recoloured.
#pragma once

#include "game/GameData.h"
#include "platform/content/ComponentNeeds.h"
#include "platform/core/Component.h"

namespace oob {

class LandMarker : public Component {
public:
    using Component::Component;

    void OnFirstEnabled() override;

    template <class F>
    static void Describe(F&) {}
    static void Needs(ComponentNeeds& n) { n.InScene<GameData>(); }
};

}  // namespace oob
