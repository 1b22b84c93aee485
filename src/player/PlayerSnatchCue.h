// What the player sees and hears of the snatch: the moment it is loaded flashes, throws a ring off the
// character and chimes; the dive whooshes. Sits on the player's body beside PlayerSnatchControll,
// whose events it follows; the glow itself stays with PlayerSnatchControll.
#pragma once

#include "audio/SoundHolder.h"
#include "platform/content/ComponentNeeds.h"
#include "platform/content/Template.h"
#include "platform/core/Component.h"
#include "player/PlayerSnatchControll.h"

#include <memory>

namespace oob {

class PlayerSnatchCue : public Component {
public:
    using Component::Component;

    void OnFirstEnabled() override;

    void HandleOnSnatchLoaded();
    void HandleOnSnatchDive();

    // Authored: the flash and ring, played on the body so they travel with it.
    std::shared_ptr<Template> _loadedParts;
    glm::vec3 _loadedPartsOffset{0, 0.6f, 0};

    template <class F>
    static void Describe(F& f) {
        f.Field("_loadedParts", &PlayerSnatchCue::_loadedParts);
        f.Field("_loadedPartsOffset", &PlayerSnatchCue::_loadedPartsOffset);
    }
    static void Needs(ComponentNeeds& n) {
        n.OnObject<PlayerSnatchControll>();
        n.InScene<SoundHolder>();
    }
};

}  // namespace oob
