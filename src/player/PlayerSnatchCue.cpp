/*
 * Turns the snatch's two events into cues: loading plays a sound and spawns an optional particle
 * effect on the body, while a dive only plays a sound.
 */
#include "player/PlayerSnatchCue.h"

#include "platform/content/Content.h"
#include "platform/core/Scene.h"
#include "platform/particles/ParticleEffect.h"

namespace oob {

void PlayerSnatchCue::OnFirstEnabled() {
    // Both events belong to a component on this same object, so they need no unsubscribing.
    auto* snatch = GetComponent<PlayerSnatchControll>();
    snatch->OnSnatchLoaded.Add([this] { HandleOnSnatchLoaded(); });
    snatch->OnSnatchDive.Add([this] { HandleOnSnatchDive(); });
}

void PlayerSnatchCue::HandleOnSnatchLoaded() {
    SoundHolder::Default().PlayFromSoundPack("SnatchLoaded", false);
    // The effect is optional; without a template the sound has already played.
    if (!_loadedParts) return;
    SceneObject& parts = Content::Current().Instantiate(*_loadedParts, &Object());
    parts.SetLocalPosition(_loadedPartsOffset);
    const ParticleEffect* effect = parts.GetComponentInChildren<ParticleEffect>(true);
    // Lives as long as its particle effect lasts; a template without one gets a delay of 0.
    GetScene().DestroyAfter(parts, effect ? effect->Duration() : 0.0);
}

void PlayerSnatchCue::HandleOnSnatchDive() { SoundHolder::Default().PlayFromSoundPack("SnatchDive", false); }

}  // namespace oob
