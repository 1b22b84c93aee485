/*
 * Plays clips on a skeleton and cross-fades between them. Play makes one state current; Advance
 * then moves weights and times each frame, drops faded states, blends the rest over the rest pose,
 * writes the bones and finally reports the clips that ended. Rest pose, blended pose and samples
 * share the character's bone order, so one index serves them all.
 */
#include "platform/anim/AnimationPlayer.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/Skeleton.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"

namespace oob {

// Called from both Play and Advance, so binding is tried again until the skeleton has a character.
// The rest pose is stored only once.
void AnimationPlayer::Bind() {
    if (_bound) return;
    _skeleton = GetComponent<Skeleton>();
    if (!_skeleton || !_skeleton->character) return;
    _skeleton->Build();
    _bound = true;
    for (const CharacterBone& bone : _skeleton->character->Bones())
        _rest.push_back({bone.position, bone.rotation});
    _pose = _rest;
}

AnimationState* AnimationPlayer::Play(std::string_view name, float fade) {
    Bind();
    const AnimationClip* clip = _bound ? _skeleton->character->FindClip(name) : nullptr;
    if (!clip) {
        // Each missing name is logged once, so asking for it every frame does not flood the log.
        if (std::find(_missingLogged.begin(), _missingLogged.end(), name) == _missingLogged.end()) {
            _missingLogged.emplace_back(name);
            Log::Format("animation player '{}': no clip \"{}\"", Object().Name(), name);
        }
        return nullptr;
    }
    // This is weight per second: a fade of 0.25 seconds gives 4. Zero stands for no fade.
    const float speed = fade > 0 ? 1.0f / fade : 0.0f;
    std::shared_ptr<AnimationState> state;
    for (const auto& s : _states)
        if (&s->Clip() == clip && (clip->looping || !s->_ended)) state = s;
    if (!state) {
        state = std::make_shared<AnimationState>(*clip);
        _states.push_back(state);
        OnClipStarted.Raise(clip->name);
    }
    _current = state;
    for (const auto& s : _states) {
        // Every state takes the new rate, so the old clips fade out as fast as the new one fades
        // in.
        s->_fadeSpeed = speed;
        // Without a fade the new clip takes over at once; the others leave at the next advance.
        if (speed == 0) s->_weight = s == state ? 1.0f : 0.0f;
    }
    return state.get();
}

// Negative, infinite and NaN speeds become 0, which holds the clip times still; fades go on, as
// they use the unscaled frame time.
void AnimationPlayer::SetSpeed(float speed) { _speed = std::isfinite(speed) && speed > 0 ? speed : 0.0f; }

void AnimationPlayer::OnFrame() { Advance(float(GetTime().deltaTime)); }

void AnimationPlayer::Advance(float dt) {
    Bind();
    if (!_bound) return;
    dt = std::max(dt, 0.0f);
    // Ends are gathered and raised last, because a handler that calls Play changes the list being
    // walked. The shared pointers keep a state alive even if it is dropped before its event.
    std::vector<std::shared_ptr<AnimationState>> ended;
    for (const auto& s : _states) {
        const float target = s == _current ? 1.0f : 0.0f;
        if (s->_fadeSpeed > 0) {
            const float step = s->_fadeSpeed * dt;
            s->_weight = s->_weight < target ? std::min(target, s->_weight + step)
                                             : std::max(target, s->_weight - step);
        } else {
            s->_weight = target;
        }
        const float duration = s->Clip().duration;
        const float advance = dt * _speed;
        if (advance <= 0) continue;
        if (s->Clip().looping) {
            s->_time += advance;
            // A looping clip without length never wraps, and fmod by zero would give NaN.
            if (duration <= 0) continue;
            if (s->_time >= duration) {
                // With duration 1, a time of 2.4 wraps to 0.4 and reports one end, however many
                // loops the frame covered.
                s->_time = std::fmod(s->_time, duration);
                ended.push_back(s);
            }
        } else if (!s->_ended) {
            s->_time += advance;
            if (s->_time >= duration) {
                s->_time = duration;
                // A finished one-shot stays on its last pose while current and reports its end
                // once.
                s->_ended = true;
                ended.push_back(s);
            }
        }
    }
    // The current state is kept even at weight 0, where a fade-in begins.
    std::erase_if(_states, [&](const auto& s) { return s != _current && s->_weight <= 0; });
    Blend();
    WritePose();
    for (const auto& s : ended) s->OnClipEnd.Raise();
}

void AnimationPlayer::Blend() {
    float total = 0;
    for (const auto& s : _states) total += s->_weight;
    // Below a total weight of 1 the rest pose makes up the difference; above it the clips share.
    const float scale = total > 1 ? 1.0f / total : 1.0f;
    // Weights 0.3 and 0.2 leave 0.5 to the rest pose; weights 1 and 0.5 leave it none and are
    // scaled to 2/3 and 1/3.
    const float restWeight = std::max(0.0f, 1.0f - total);
    std::vector<glm::vec4> rotations(_rest.size());
    for (std::size_t b = 0; b < _rest.size(); ++b) {
        _pose[b].position = _rest[b].position * restWeight;
        const glm::quat& q = _rest[b].rotation;
        rotations[b] = glm::vec4(q.x, q.y, q.z, q.w) * restWeight;
    }
    for (const auto& s : _states) {
        const float w = s->_weight * scale;
        if (w <= 0) continue;
        std::vector<BonePose>& sample = _sample;
        // Starting from the rest pose gives bones the clip does not animate their rest values
        // instead of those of the previous clip.
        sample = _rest;
        s->Clip().Sample(s->_time, sample);
        for (std::size_t b = 0; b < _rest.size(); ++b) {
            _pose[b].position += sample[b].position * w;
            glm::vec4 q(sample[b].rotation.x, sample[b].rotation.y, sample[b].rotation.z,
                        sample[b].rotation.w);
            // Rotations add up in one hemisphere, or opposite signs of one turn would cancel.
            const glm::quat& r = _rest[b].rotation;
            if (glm::dot(q, glm::vec4(r.x, r.y, r.z, r.w)) < 0) q = -q;
            rotations[b] += q * w;
        }
    }
    for (std::size_t b = 0; b < _rest.size(); ++b) {
        const glm::vec4 q = rotations[b];
        const float length = glm::length(q);
        // A weighted sum of rotations is shorter than 1, so it is normalised; if it nearly cancels
        // out, the rest rotation stands in.
        _pose[b].rotation = length > 1e-6f ? glm::quat(q.w, q.x, q.y, q.z) / length : _rest[b].rotation;
    }
}

void AnimationPlayer::WritePose() {
    const auto& bones = _skeleton->Bones();
    for (std::size_t b = 0; b < bones.size() && b < _pose.size(); ++b)
        if (SceneObject* bone = bones[b].Get()) {
            bone->SetLocalPosition(_pose[b].position);
            bone->SetLocalRotation(_pose[b].rotation);
        }
}

}  // namespace oob
