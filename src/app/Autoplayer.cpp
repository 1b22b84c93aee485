#include "app/Autoplayer.h"

#include <glm/geometric.hpp>
#include <iterator>

#include "platform/core/Scene.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/ui/Button.h"
#include "player/PlayerLifecycle.h"
#include "player/PlayerPhysics.h"

namespace oob {
namespace {

// The screens' buttons a person would press, as their objects are named.
constexpr const char* kButtons[] = {"StartButton", "NextButton", "RestartButton"};
static_assert(std::size(kButtons) == Autoplayer::kButtonCount);
// A gap first seen this close is jumped: after the reaction time the take-off is still before its edge,
// and a full jump clears the widest gap a level may have (about five units at the authored speed).
constexpr float kJumpAt = 1.5f;
// A held press is let go once the character is seen falling, or after this long in any case.
constexpr double kLongestHold = 0.7;
constexpr float kProbeLift = 2;
constexpr float kProbeDepth = 5;

}  // namespace

Autoplayer::Sight Autoplayer::Look(Scene& scene, double clock) {
    Sight seen;
    seen.time = clock;
    for (std::size_t i = 0; i < kButtonCount; ++i) {
        if (!_buttons[i]) {
            SceneObject* object = scene.FindObject(kButtons[i]);
            _buttons[i] = object ? object->GetComponent<Button>() : nullptr;
        }
        if (_buttons[i] && _buttons[i]->TakesInput()) {
            seen.button = kButtons[i];
            break;
        }
    }
    if (!PlayerLifecycle::IsRegistered()) return seen;
    const PlayerLifecycle& runner = PlayerLifecycle::Default();
    const PlayerPhysics* body = runner.GetComponentInChildren<PlayerPhysics>();
    if (!body) return seen;
    seen.runner = true;
    seen.onSurface = body->IsOnSurface();
    seen.verticalSpeed = body->VerticalSpeed();
    seen.inObleck = body->IsInObleck();
    seen.obleckExitJump = body->IsObleckExitJump();
    seen.tutorial = _tutorial.Look(scene, clock, body->Object().WorldPosition());

    if (!seen.onSurface || !seen.button.empty()) return seen;
    glm::vec3 ahead = runner.Object().TransformDirection({0, 0, 1});
    ahead.y = 0;
    if (glm::length(ahead) < 1e-6f) return seen;
    ahead = glm::normalize(ahead);
    const glm::vec3 feet = body->Object().WorldPosition();
    PhysicsWorld& world = PhysicsWorld::Of(scene);
    const LayerMask surface = world.Mask({"Surface"});
    static_assert(kProbes * kProbeSpacing < kReach && kProbeDepth < kReach);
    for (int i = 0; i < kProbes; ++i) {
        const glm::vec3 origin =
            feet + ahead * (kProbeSpacing * static_cast<float>(i + 1)) + glm::vec3(0, kProbeLift, 0);
        seen.ground[static_cast<std::size_t>(i)] =
            world.Raycast(origin, {0, -1, 0}, kProbeDepth, surface).has_value();
    }
    return seen;
}

std::optional<float> Autoplayer::GapAhead(const Sight& seen) {
    for (int i = 0; i < kProbes; ++i) {
        if (!seen.ground[static_cast<std::size_t>(i)]) return kProbeSpacing * static_cast<float>(i + 1);
    }
    return std::nullopt;
}

std::optional<Autoplayer::Action> Autoplayer::Frame(Scene& scene, double clock, bool tapPending) {
    _seen.push_back(Look(scene, clock));
    // Keep the newest sight that is old enough, and everything after it.
    while (_seen.size() > 1 && _seen[1].time <= clock - kReaction + 1e-9) _seen.pop_front();
    if (tapPending || _seen.front().time > clock - kReaction + 1e-9) return std::nullopt;
    return Decide(_seen.front(), clock);
}

std::optional<Autoplayer::Action> Autoplayer::Decide(const Sight& seen, double clock) {
    // A sight from before the last action cannot show its effect yet (a button still there after its tap).
    if (seen.time <= _lastAction + 1e-9) return std::nullopt;
    const bool mayPress = clock - _lastPress >= kPressInterval - 1e-9;
    // A screen fading out after its button was pressed still shows that button: press it once.
    if (seen.button != _tapped) _tapped.clear();
    // The tutorials' prompts come first: a frozen world waits for a hold.
    if (const auto want = _tutorial.Decide(seen.tutorial, !seen.button.empty(), _holding, clock)) {
        const bool hold = *want == AutoplayTutorial::Want::Hold;
        if (hold == _holding || (hold && !mayPress)) return std::nullopt;
        _holding = hold;
        _lastAction = clock;
        if (hold) _lastPress = clock;
        return Action{hold ? Action::Kind::Down : Action::Kind::Up, {}};
    }
    if (_holding) {
        const bool falling = seen.runner && !seen.onSurface && seen.verticalSpeed < 0;
        // An exit jump out of a pool is held until it is over, like a jump.
        if (falling || !seen.button.empty() || clock - _lastPress >= kLongestHold ||
            (seen.inObleck && !seen.obleckExitJump)) {
            _holding = false;
            _lastAction = clock;
            return Action{Action::Kind::Up, {}};
        }
        return std::nullopt;
    }
    if (!mayPress) return std::nullopt;
    if (!seen.button.empty()) {
        if (seen.button == _tapped) return std::nullopt;
        _tapped = seen.button;
        _lastPress = _lastAction = clock;
        return Action{Action::Kind::Tap, seen.button};
    }
    if (!seen.runner) return std::nullopt;
    const std::optional<float> gap = GapAhead(seen);
    // Sinking in a pool: tap to climb, and press for the exit jump once near the top.
    const bool press = seen.inObleck || (seen.onSurface && gap && *gap <= kJumpAt);
    if (!press) return std::nullopt;
    _holding = true;
    _lastPress = _lastAction = clock;
    return Action{Action::Kind::Down, {}};
}

}  // namespace oob
