/*
 * Ties scene code to the AudioSystem: AudioClip::Load turns a file into a shared clip, and
 * SoundSource owns one source id and forwards its calls with it. Volume, pitch, loop and play
 * state live in the AudioSystem alone, so there is no second copy to keep in step; the component
 * itself holds just the id and its clip.
 */
#include "platform/audio/SoundSource.h"

#include "platform/core/SceneObject.h"

namespace oob {

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& displayPath, const std::filesystem::path& file,
                                           std::string& error) {
    auto& audio = AudioSystem::Current();
    const ClipId id = audio.LoadClip(file, error);
    if (!id) return nullptr;
    return std::make_shared<AudioClip>(displayPath, id, audio.ClipLength(id));
}

SoundSource::SoundSource(SceneObject& object)
    : Component(object), _source(AudioSystem::Current().CreateSource()) {}

SoundSource::~SoundSource() { Release(); }

void SoundSource::OnDestroyed() { Release(); }

// Runs from both OnDestroyed and the destructor. Clearing the id makes the second call do nothing,
// and later calls on the component reach the AudioSystem with id 0, which belongs to no source.
void SoundSource::Release() {
    if (_source) AudioSystem::Current().DestroySource(_source);
    _source = {};
}

void SoundSource::SetClip(std::shared_ptr<AudioClip> clip) {
    _clip = std::move(clip);
    // A null clip is passed on as id 0, meaning no clip.
    AudioSystem::Current().SetClip(_source, _clip ? _clip->Id() : ClipId{});
}

float SoundSource::Volume() const { return AudioSystem::Current().Volume(_source); }
void SoundSource::SetVolume(float volume) { AudioSystem::Current().SetVolume(_source, volume); }
float SoundSource::Pitch() const { return AudioSystem::Current().Pitch(_source); }
void SoundSource::SetPitch(float pitch) { AudioSystem::Current().SetPitch(_source, pitch); }
bool SoundSource::Loop() const { return AudioSystem::Current().IsLooping(_source); }
void SoundSource::SetLoop(bool loop) { AudioSystem::Current().SetLoop(_source, loop); }
void SoundSource::Play() { AudioSystem::Current().Play(_source); }
void SoundSource::Stop() { AudioSystem::Current().Stop(_source); }
bool SoundSource::IsPlaying() const { return AudioSystem::Current().IsPlaying(_source); }

}  // namespace oob
