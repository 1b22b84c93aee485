// The sound library: named packs of clip options. Every sound of the game is played by pack key
// through SoundHolder::Default().PlayFromSoundPack, one option drawn at random, at the listener.
#pragma once

#include "game/DataHolder.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/SoundSource.h"
#include "platform/content/FieldOptions.h"

#include <memory>
#include <string>
#include <vector>

namespace oob {

class Random;
class SceneObject;

class SoundHolder : public DataHolder {
public:
    struct SoundOption {
        std::shared_ptr<AudioClip> clip;
        float volume = 1;
        template <class F>
        static void Describe(F& f) {
            f.Field("clip", &SoundOption::clip);
            f.Field("volume", &SoundOption::volume, Range{0, 1});
        }
    };
    struct SoundPack {
        std::string key;
        std::vector<SoundOption> sounds;
        template <class F>
        static void Describe(F& f) {
            f.Field("key", &SoundPack::key);
            f.Field("sounds", &SoundPack::sounds);
        }
    };

    static SoundHolder& Default() { return *_default; }
    static bool IsRegistered() { return _default != nullptr; }
    void Init() override;

    SoundSource* PlayFromSoundPack(const std::string& packName, bool isLoop);
    // Drawn from the main camera's scene's sound stream; null without a main camera.
    const SoundOption* GetRandomSound(const std::string& key);
    // For players that need no listener position (the soundtrack): drawn with the caller's random.
    const SoundOption* GetRandomSound(const std::string& key, Random& random);
    void PlayClip(const std::shared_ptr<AudioClip>& clip);

    std::vector<SoundPack> soundPacks;

    template <class F>
    static void Describe(F& f) {
        f.Field("soundPacks", &SoundHolder::soundPacks);
    }

private:
    SoundSource* SpawnSoundSource(const std::shared_ptr<AudioClip>& clip, float volume, bool isLoop);
    const SoundPack* FindPack(const std::string& key) const;
    static SoundHolder* _default;
};

}  // namespace oob
