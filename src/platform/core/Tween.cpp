/*
 * Maps eased progress onto callbacks over time. Starting a tween puts a shared state in the list
 * and hands back a handle to the same state, so later setter calls or a kill reach the running
 * tween. Each advance steps the tweens of one time mode, passes eased progress to the apply
 * callback and then runs any completion action. Ending a tween only sets its finished flag;
 * entries leave the list when no advance is running.
 */
#include "platform/core/Tween.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace oob {

float Evaluate(Ease ease, float x) {
    constexpr float c1 = 1.70158f;
    constexpr float c2 = c1 * 1.525f;
    constexpr float c3 = c1 + 1.0f;
    constexpr float c4 = 2.0f * std::numbers::pi_v<float> / 3.0f;
    switch (ease) {
        case Ease::Linear: return x;
        case Ease::InQuad: return x * x;
        case Ease::OutQuad: return 1 - (1 - x) * (1 - x);
        case Ease::InCubic: return x * x * x;
        case Ease::OutQuint: return 1 - std::pow(1 - x, 5.0f);
        case Ease::InBack: return c3 * x * x * x - c1 * x * x;
        case Ease::OutBack: return 1 + c3 * std::pow(x - 1, 3.0f) + c1 * std::pow(x - 1, 2.0f);
        case Ease::InOutBack:
            return x < 0.5f ? (std::pow(2 * x, 2.0f) * ((c2 + 1) * 2 * x - c2)) / 2
                            : (std::pow(2 * x - 2, 2.0f) * ((c2 + 1) * (x * 2 - 2) + c2) + 2) / 2;
        case Ease::OutElastic:
            if (x <= 0) return 0;
            // At 1 the formula gives about 1.0005, so this return makes the curve land exactly on
            // its end.
            if (x >= 1) return 1;
            return std::pow(2.0f, -10 * x) * std::sin((x * 10 - 0.75f) * c4) + 1;
    }
    return x;
}

float LargestValue(Ease ease) {
    // Every curve is smooth, so a fine sampling finds its peak to well within a pixel of any text.
    constexpr int kSamples = 4096;
    // Starting at 1 means curves without overshoot return 1.
    float largest = 1;
    for (int i = 0; i <= kSamples; ++i) largest = std::max(largest, Evaluate(ease, float(i) / kSamples));
    return largest;
}

Tween& Tween::SetEase(Ease ease) {
    if (_state) _state->ease = ease;
    return *this;
}
Tween& Tween::SetTarget(const void* target) {
    if (_state) _state->target = target;
    return *this;
}
Tween& Tween::SetMode(TimeMode mode) {
    if (_state) _state->mode = mode;
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> action) {
    if (_state) _state->onComplete = std::move(action);
    return *this;
}
void Tween::Kill() {
    if (_state) _state->finished = true;
}
bool Tween::IsActive() const { return _state && !_state->finished; }

Tween Tweens::Start(const Lifetime* owner, float duration, std::function<void(float)> apply) {
    auto state = std::make_shared<TweenState>();
    state->duration = duration;
    state->apply = std::move(apply);
    // An empty weak_ptr also reads as expired, so the flag keeps ownerless tweens from ending at
    // their first advance.
    if (owner) {
        state->bound = true;
        state->binding = owner->Token();
    }
    _tweens.push_back(state);
    return Tween(state);
}

int Tweens::KillTarget(const void* target) {
    int killed = 0;
    // A null target matches every unfinished tween that was never given one.
    for (auto& tween : _tweens) {
        if (!tween->finished && tween->target == target) {
            tween->finished = true;
            ++killed;
        }
    }
    return killed;
}

void Tweens::Advance(TimeMode mode, float deltaTime) {
    ++_advancing;
    // Tweens started by a completion action begin with the next advance.
    const std::size_t count = _tweens.size();
    // Callbacks may append and reallocate the list, so this walks by index and holds its own
    // pointer.
    for (std::size_t i = 0; i < count; ++i) {
        std::shared_ptr<TweenState> tween = _tweens[i];
        if (tween->finished || tween->mode != mode) continue;
        if (tween->bound && tween->binding.expired()) {
            tween->finished = true;
            continue;
        }
        tween->elapsed += deltaTime;
        // A duration of 0.5 with 0.6 elapsed clamps to 1; zero or negative durations finish on
        // their first advance.
        const float progress = tween->duration > 0 ? std::min(tween->elapsed / tween->duration, 1.0f) : 1.0f;
        tween->apply(Evaluate(tween->ease, progress));
        if (progress >= 1.0f && !tween->finished) {
            tween->finished = true;
            // The apply callback may have destroyed the owner, so the binding is tested again.
            if (tween->onComplete && !(tween->bound && tween->binding.expired())) tween->onComplete();
        }
    }
    // Only the outermost advance erases, since a nested one would shift the outer loop's indices.
    if (--_advancing == 0) {
        std::erase_if(_tweens, [](const std::shared_ptr<TweenState>& t) { return t->finished; });
    }
}

std::size_t Tweens::ActiveCount() const {
    return static_cast<std::size_t>(
        std::count_if(_tweens.begin(), _tweens.end(), [](const auto& t) { return !t->finished; }));
}

void Tweens::Clear() {
    for (auto& tween : _tweens) tween->finished = true;
    if (_advancing == 0) _tweens.clear();
}

}  // namespace oob
