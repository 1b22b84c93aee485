// A scene component that plays one clip with a volume, pitch and loop flag: at the listener
// unless positioned. Its sound stops when the component goes away.
#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

#include <memory>

namespace oob {

class SoundSource : public Component {
public:
    explicit SoundSource(SceneObject& object);
    ~SoundSource() override;
    void OnDestroyed() override;

    const std::shared_ptr<AudioClip>& Clip() const { return _clip; }
    void SetClip(std::shared_ptr<AudioClip> clip);
    float Volume() const;
    void SetVolume(float volume);
    float Pitch() const;
    void SetPitch(float pitch);
    bool Loop() const;
    void SetLoop(bool loop);
    void Play();
    void Stop();
    bool IsPlaying() const;
    SourceId Id() const { return _source; }

    template <class F>
    static void Describe(F&) {}

private:
    void Release();
    std::shared_ptr<AudioClip> _clip;
    SourceId _source;
};

}  // namespace oob
