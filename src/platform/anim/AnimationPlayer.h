// Plays the clips of a character on its animated skeleton: put it on the object that holds the Skeleton.
// Gameplay (PlayerAnimationController) requests clips by name with a cross-fade time and sets an overall
// speed; every frame, in game time, the player advances its clips, blends them and writes the pose to
// the skeleton's bones, before anything is drawn.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"

namespace oob {

class Skeleton;

// One clip being played: its time, its blend weight and its end-of-clip event, raised each time a
// looping clip wraps and once when a clamped clip reaches its last key.
class AnimationState {
public:
    explicit AnimationState(const AnimationClip& clip) : _clip(&clip) {}

    const AnimationClip& Clip() const { return *_clip; }
    float Time() const { return _time; }
    float Weight() const { return _weight; }
    // A clamped clip that reached its end and holds its last pose.
    bool Ended() const { return _ended; }

    Event<> OnClipEnd;

private:
    friend class AnimationPlayer;
    const AnimationClip* _clip;
    float _time = 0;
    float _weight = 0;
    float _fadeSpeed = 0;  // weight per second towards 1 (the current clip) or 0 (the others)
    bool _ended = false;
};

class AnimationPlayer : public Component {
public:
    using Component::Component;

    template <class F>
    static void Describe(F&) {}

    void OnFirstEnabled() override { Bind(); }
    void OnFrame() override;

    // Finds the Skeleton on this object (once); Play and Advance call it, so code that adds the
    // component by hand need not.
    void Bind();

    // Cross-fades to the clip at a fixed speed: over fade seconds its weight rises to 1 and every other
    // clip's falls to 0 (at once when fade is 0 or less). The clip that is playing continues where it
    // is; a clamped clip that already ended starts again. Null, with one log line per name, when the
    // character has no such clip. The state lives until it has faded out.
    AnimationState* Play(std::string_view clip, float fade);

    // The factor on every clip's time, 0 and above 1 allowed; negative values count as 0. Cross-fades
    // keep game time, so a frozen character still turns to a newly requested clip.
    void SetSpeed(float speed);
    float Speed() const { return _speed; }

    // The clip last requested, null before the first.
    const AnimationState* Current() const { return _current.get(); }
    const std::vector<std::shared_ptr<AnimationState>>& States() const { return _states; }
    // The blended pose last written, indexed like the character's bones.
    const std::vector<BonePose>& Pose() const { return _pose; }

    // Moves clips and fades on by dt seconds, writes the pose and then raises end-of-clip events (whose
    // handlers may request clips). OnFrame calls it with the frame's game time.
    void Advance(float dt);

    // Raised with the clip's name whenever a request starts a clip (not when it continues one).
    Event<const std::string&> OnClipStarted;

private:
    void Blend();
    void WritePose();

    Skeleton* _skeleton = nullptr;
    bool _bound = false;
    float _speed = 1;
    std::shared_ptr<AnimationState> _current;
    std::vector<std::shared_ptr<AnimationState>> _states;
    std::vector<BonePose> _rest, _pose, _sample;
    std::vector<std::string> _missingLogged;
};

}  // namespace oob
