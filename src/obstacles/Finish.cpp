/*
 * Subscribes to the default player's win event and, when it fires, plays each effect whose
 * reference is set.
 */
#include "obstacles/Finish.h"

namespace oob {

void Finish::OnFirstEnabled() {
    _player = &PlayerLifecycle::Default();
    _winHandle = _player->OnWin.Add([this] { HandleOnPlayerWin(); });
}

void Finish::OnDestroyed() {
    if (_player && _winHandle) _player->OnWin.Remove(_winHandle);
    // Zero means no subscription, so a repeated call removes nothing.
    _winHandle = 0;
}

void Finish::HandleOnPlayerWin() {
    for (const Ref<ParticleEffect>& effect : _onPlayerWinParticles) {
        if (effect) effect->Play();
    }
}

}  // namespace oob
