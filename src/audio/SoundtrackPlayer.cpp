/*
 * Chains one coroutine per track: a run draws an option, plays it on a child object, waits out its
 * length and starts the next run as its last step. The same length times both the player's
 * destruction and the wait.
 */
#include "audio/SoundtrackPlayer.h"

#include "audio/SoundHolder.h"
#include "platform/core/Scene.h"

namespace oob {

void SoundtrackPlayer::OnFirstEnabled() { StartRoutine(PlayNextTrack()); }

Routine SoundtrackPlayer::PlayNextTrack() {
    const SoundHolder::SoundOption* option = SoundHolder::Default().GetRandomSound("Soundtrack", GetRandom());
    // A missing pack, an empty pack and an option without a clip all give 0 and take the retry
    // branch.
    const double length = option && option->clip ? option->clip->LengthSeconds() : 0;
    if (length <= 0) {
        // No playable track: stay silent and draw again later rather than looping within a frame.
        co_await WaitSeconds{1};
        StartRoutine(PlayNextTrack());
        co_return;
    }
    SceneObject& player = GetScene().CreateObject("Soundtrack Player", &Object());
    auto& source = player.AddComponent<SoundSource>();
    source.SetClip(option->clip);
    source.SetVolume(option->volume);
    source.Play();
    GetScene().DestroyAfter(player, length);
    co_await WaitSeconds{length};
    StartRoutine(PlayNextTrack());
}

}  // namespace oob
