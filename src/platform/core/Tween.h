// Tweens: a value driven from a start to an end over a duration through an easing curve.
// Components start them through Scene::GetTweens(); the frame loop advances them in game time,
// real time or the fixed step. A tween bound to an object ends quietly once the object is destroyed.
#pragma once

#include "platform/core/Ref.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <functional>
#include <memory>
#include <vector>

namespace oob {

enum class Ease { Linear, InQuad, OutQuad, InCubic, OutQuint, InBack, OutBack, InOutBack, OutElastic };
enum class TimeMode { Game, Real, Fixed };

constexpr Ease kDefaultEase = Ease::OutQuad;

float Evaluate(Ease ease, float x);
// The greatest value the curve reaches over 0..1: above 1 for the ones that overshoot.
float LargestValue(Ease ease);

struct TweenState {
    float duration = 0;
    float elapsed = 0;
    Ease ease = kDefaultEase;
    TimeMode mode = TimeMode::Game;
    const void* target = nullptr;
    bool bound = false;
    std::weak_ptr<char> binding;
    std::function<void(float)> apply;  // takes the eased progress
    std::function<void()> onComplete;
    bool finished = false;
};

// A started tween; setters return *this so a tween reads as one statement.
class Tween {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<TweenState> state) : _state(std::move(state)) {}

    Tween& SetEase(Ease ease);
    Tween& SetTarget(const void* target);
    Tween& SetMode(TimeMode mode);
    Tween& OnComplete(std::function<void()> action);
    // Ends the tween without its completion action.
    void Kill();
    bool IsActive() const;

private:
    std::shared_ptr<TweenState> _state;
};

template <typename T>
T TweenLerp(const T& from, const T& to, float t) {
    return from + (to - from) * t;
}
template <>
inline glm::quat TweenLerp(const glm::quat& from, const glm::quat& to, float t) {
    // The shortest arc: q and -q are the same rotation.
    const glm::quat end = glm::dot(from, to) < 0 ? -to : to;
    return glm::slerp(from, end, t);
}

class Tweens {
public:
    // A tween of eased progress 0..1; bound to `owner` so it ends quietly when the owner is destroyed.
    Tween Start(const Lifetime* owner, float duration, std::function<void(float)> apply);

    template <typename T>
    Tween Value(const Lifetime* owner, T from, T to, float duration, std::function<void(const T&)> set) {
        return Start(owner, duration,
                     [from, to, set = std::move(set)](float t) { set(TweenLerp(from, to, t)); });
    }

    // Kills every tween with this target, without completion actions; returns how many.
    int KillTarget(const void* target);
    void Advance(TimeMode mode, float deltaTime);
    std::size_t ActiveCount() const;
    void Clear();

private:
    std::vector<std::shared_ptr<TweenState>> _tweens;
    int _advancing = 0;
};

}  // namespace oob
