/*
 * Turns a pack key into a playing sound: the key finds a pack, a random draw picks one option, and
 * a new child object of the main camera plays its clip. Init must run before Default(), which
 * dereferences the pointer set there. Without a main camera nothing is played.
 */
#include "audio/SoundHolder.h"

#include "platform/camera/Camera.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Trace.h"

#include <algorithm>

namespace oob {

SoundHolder* SoundHolder::_default = nullptr;

void SoundHolder::Init() { _default = this; }

const SoundHolder::SoundPack* SoundHolder::FindPack(const std::string& key) const {
    for (const auto& pack : soundPacks) {
        // With duplicate keys the first pack wins.
        if (pack.key == key) return &pack;
    }
    return nullptr;
}

const SoundHolder::SoundOption* SoundHolder::GetRandomSound(const std::string& key) {
    Camera* camera = Camera::Main();
    return camera ? GetRandomSound(key, camera->GetScene().GetSoundRandom()) : nullptr;
}

const SoundHolder::SoundOption* SoundHolder::GetRandomSound(const std::string& key, Random& random) {
    const SoundPack* pack = FindPack(key);
    if (!pack || pack->sounds.empty()) return nullptr;
    const int index = random.Range(0, static_cast<int>(pack->sounds.size()));
    return &pack->sounds[static_cast<std::size_t>(index)];
}

SoundSource* SoundHolder::PlayFromSoundPack(const std::string& packName, bool isLoop) {
    const SoundOption* option = GetRandomSound(packName);
    // An unknown key, an empty pack or an option without a clip gives null, and the trace still
    // records the attempt.
    SoundSource* source = option && option->clip ? SpawnSoundSource(option->clip, option->volume, isLoop) : nullptr;
    Trace::Emit("sound", {{"key", packName}, {"played", source != nullptr}});
    return source;
}

void SoundHolder::PlayClip(const std::shared_ptr<AudioClip>& clip) { SpawnSoundSource(clip, 1, false); }

SoundSource* SoundHolder::SpawnSoundSource(const std::shared_ptr<AudioClip>& clip, float volume, bool isLoop) {
    Camera* camera = Camera::Main();
    if (!camera) return nullptr;
    Scene& scene = camera->GetScene();
    SceneObject& player = scene.CreateObject("AudioPlayer", &camera->Object());
    player.SetLocalPosition(glm::vec3(0));
    auto& source = player.AddComponent<SoundSource>();
    source.SetClip(clip);
    // Varies repeats by up to 0.1 either way; set before the lifetime below, which divides by it:
    // 2 s at pitch 0.9 lasts about 2.2 s.
    source.SetPitch(source.Pitch() + scene.GetSoundRandom().Range(-0.1f, 0.1f));
    source.SetVolume(volume);
    source.SetLoop(isLoop);
    source.Play();
    // A pitch below 1 plays the clip for longer than its length.
    if (!isLoop) scene.DestroyAfter(player, clip->LengthSeconds() / std::max(source.Pitch(), 0.01f));
    // Unless looping, the source is due for destruction after the clip, so callers must not keep
    // this pointer longer.
    return &source;
}

}  // namespace oob
