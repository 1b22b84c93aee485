#include "app/Autoplayer.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <iterator>
#include <span>
#include <vector>

#include "obstacles/GlassPanel.h"
#include "obstacles/SimpleBarrier.h"
#include "oobleck/OobleckSimulation.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/QueryRegion.h"
#include "platform/ui/Button.h"
#include "player/PlayerLifecycle.h"
#include "player/PlayerPhysics.h"
#include "tutorial/FirstTutorial.h"

namespace oob {
namespace {

// The screens' buttons a person would press, as their objects are named.
constexpr const char* kButtons[] = {"StartButton", "NextButton", "RestartButton"};
static_assert(std::size(kButtons) == Autoplayer::kButtonCount);
// Goo or a gap first seen this close is jumped: after the reaction time the take-off is still before
// its edge.
constexpr float kJumpAt = 1.5f;
// After coming down, the run to a barrier that a jump still clears.
constexpr float kRunUp = 4.0f;
// A pane this close is jumped through, when the jump comes down on road.
constexpr float kPaneJumpAt = 2.0f;
// Road wanted past a landing: to come down on, and to see the next thing in time.
constexpr float kLandingRoom = 2.5f;
// Goo does not swallow the character close to its end, and one that starts to sink still slides on a
// little: it gets off goo this much farther than the hard goo alone carries it.
constexpr float kSoftRunOff = 1.5f;
// The body's reach in front of and behind its feet, and the room kept over a barrier's top.
constexpr float kBodyRadius = 0.35f;
constexpr float kClearance = 0.15f;
// Barrier parts this much farther than the nearest one seen belong to the same barrier.
constexpr float kBarrierDepth = 5.0f;
// What playing teaches about a jump, in seconds: the whole flight from the ground back to it, how long a
// held jump takes to charge a dive, and how long goo stays hard after a plain landing or a dive onto it
// (a little less than it does, to be safe).
constexpr double kFlight = 1.05;
constexpr double kChargeTime = 0.7;
constexpr double kLatestDive = 0.95;
constexpr double kHardAfterFall = 0.3;
constexpr double kHardAfterDive = 1.0;
constexpr float kJumpHeight = 2.2f;
constexpr float kRiseTime = 0.38f;
constexpr float kGravity = 9.81f;
// A held press is let go once the character is seen falling, or after this long in any case.
constexpr double kLongestHold = 0.7;
constexpr float kProbeLift = 3;
constexpr float kProbeDepth = 6;
// Where barriers are looked for: across the road and a little beyond it, at the heights a body fills.
constexpr float kBarrierSides[] = {-2.6f, -1.95f, -1.3f, -0.65f, 0.0f, 0.65f, 1.3f, 1.95f, 2.6f};
constexpr float kBarrierHeights[] = {0.2f, 0.55f, 0.9f, 1.3f, 1.7f, 2.1f};
// How high a barrier may reach when the highest look that met it was at kBarrierHeights[i].
constexpr float kBarrierTops[] = {0.55f, 0.9f, 1.3f, 1.7f, 2.1f, 2.6f};
// The wide look for barriers: a ball this big and this high, covering the road and the body's height.
constexpr float kWideLookRadius = 1.7f;
constexpr float kWideLookHeight = 1.1f;
constexpr int kMostPassThrough = 6;   // triggers a look goes through before it gives up
// How much nearer than what a decision acts on a sight must keep everything for the next look to glance.
constexpr float kQuietMargin = 2.0f;
// Room around the full look's rays in the box it takes in at once.
constexpr float kRegionRoom = 0.5f;

// Far from still: the body moves in fixed steps, so a frame may well show it where the last one did.
bool Moving(const AutoplayTutorial::Sight& seen) { return seen.stillFor < AutoplayTutorial::kStillFor / 2; }

float Horizontal(glm::vec3 v) { return std::sqrt(v.x * v.x + v.z * v.z); }

// The first collider along the ray whose object carries T, looking through other triggers.
template <class T, class Eye>
std::optional<RaycastHit> FirstWith(Eye& eye, glm::vec3 origin, glm::vec3 direction, float length,
                                    LayerMask mask, QueryTriggers triggers) {
    float travelled = 0;
    for (int i = 0; i < kMostPassThrough && travelled < length; ++i) {
        auto hit = eye.Raycast(origin + direction * travelled, direction, length - travelled, mask, triggers);
        if (!hit) return std::nullopt;
        if (hit->collider && hit->collider->Object().template GetComponent<T>()) {
            hit->distance += travelled;
            return hit;
        }
        travelled += hit->distance + 0.02f;
    }
    return std::nullopt;
}

}  // namespace

float Autoplayer::SpeedTrack::Add(double clock, glm::vec3 feet) {
    // Looks that stopped for a while (no character on screen) start afresh.
    if (!_looks.empty() && clock - _looks.back().first > 0.2) _looks.clear();
    _looks.emplace_back(clock, feet);
    while (_looks.size() > 2 && clock - _looks[1].first >= kWindow) _looks.pop_front();
    const double span = clock - _looks.front().first;
    return span > 0 ? Horizontal(feet - _looks.front().second) / static_cast<float>(span) : 0.0f;
}

Autoplayer::Sight Autoplayer::Look(Scene& scene, double clock) {
    bool glanced = false;
    return LookAt(scene, clock, false, glanced);
}

bool Autoplayer::Quiet(const Sight& seen) {
    if (!seen.runner || !seen.onSurface || seen.inObleck || seen.obleckExitJump || !seen.button.empty()) return false;
    if (seen.under != Ground::Road || seen.tutorial.prompt == FirstTutorial::kJumpText || !Moving(seen.tutorial))
        return false;
    for (int i = 0; i < kProbes; ++i) {
        if (kProbeSpacing * static_cast<float>(i + 1) > kJumpAt + kQuietMargin) break;
        if (seen.ground[static_cast<std::size_t>(i)] != Ground::Road) return false;
    }
    if (seen.pane && *seen.pane <= kPaneJumpAt + kQuietMargin) return false;
    // As if it had run kQuietMargin farther.
    return !BarrierDue(seen, -kQuietMargin);
}

Autoplayer::Sight Autoplayer::LookAt(Scene& scene, double clock, bool mayGlance, bool& glanced) {
    glanced = false;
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
    PlayerLifecycle& runner = PlayerLifecycle::Default();
    // A new character is a new level: what was learnt about the last one's goo and prompts is done with.
    if (_runner.Get() != &runner) {
        _runner = &runner;
        _body = nullptr;
        _tutorial = AutoplayTutorial{};
        _track.Clear();
        _ground.Forget();
        _solidUntil = -1e9;
        _airborne = _dived = false;
    }
    // The level's body stays while its character does: looked up once.
    if (!_body) _body = runner.GetComponentInChildren<PlayerPhysics>();
    const PlayerPhysics* body = _body.Get();
    if (!body) return seen;
    seen.runner = true;
    seen.onSurface = body->IsOnSurface();
    seen.verticalSpeed = body->VerticalSpeed();
    seen.inObleck = body->IsInObleck();
    seen.obleckExitJump = body->IsObleckExitJump();
    seen.tutorial = _tutorial.Look(scene, clock, body->Object().WorldPosition());
    const glm::vec3 feet = body->Object().WorldPosition();
    seen.position = feet;
    seen.speed = _track.Add(clock, feet);

    if (!seen.button.empty()) return seen;
    glm::vec3 ahead = runner.Object().TransformDirection({0, 0, 1});
    ahead.y = 0;
    if (glm::length(ahead) < 1e-6f) return seen;
    ahead = glm::normalize(ahead);
    const glm::vec3 up(0, 1, 0), across = glm::cross(up, ahead);
    PhysicsWorld& world = PhysicsWorld::Of(scene);
    const LayerMask surface = world.Mask({"Surface"});
    const LayerMask open = world.Mask({"Default"});
    static_assert(kProbes * kProbeSpacing <= kReach && kProbeDepth < kReach);
    // The full look's rays all lie in one box ahead: once it is taken in, they look only there.
    std::optional<QueryRegion> region;
    const auto groundAt = [&](float distance) {
        const GroundMemory::Look look = [&](glm::vec2 point) {
            const glm::vec3 origin(point.x, feet.y + kProbeLift, point.y);
            // Goo over a floor within reach is a tub in the road: run into it, as the first lesson wants.
            // So goo is looked for only where no road is.
            const auto probe = [&](auto& eye) {
                if (eye.Raycast(origin, -up, kProbeDepth, surface, QueryTriggers::Ignore)) return Ground::Road;
                const auto goo =
                    FirstWith<OobleckSimulation>(eye, origin, -up, kProbeDepth, open, QueryTriggers::Collide);
                return goo ? Ground::Pool : Ground::None;
            };
            return region ? probe(*region) : probe(world);
        };
        return _ground.At(distance, look);
    };
    _ground.Begin({feet.x, feet.z}, {ahead.x, ahead.z});
    seen.under = groundAt(0);
    // In the air only the landing matters; the road ahead is looked at again once it is down.
    if (!seen.onSurface) return seen;
    if (mayGlance && seen.under == Ground::Road && !seen.inObleck &&
        seen.tutorial.prompt != FirstTutorial::kJumpText && Moving(seen.tutorial)) {
        glanced = true;
        return seen;
    }
    {
        const glm::vec3 side = across * (kBarrierSides[std::size(kBarrierSides) - 1] + kRegionRoom);
        const glm::vec3 low = up * (-kProbeDepth + kProbeLift - kRegionRoom);
        const glm::vec3 high = up * (kProbeLift + kRegionRoom);
        glm::vec3 min = feet, max = feet;
        // The wide look's ball reaches its radius beyond the rays' ends.
        const float past = kWideLookRadius + kRegionRoom;
        for (const glm::vec3 along : {-ahead * past, ahead * (kReach + past)})
            for (const glm::vec3 aside : {-side, side})
                for (const glm::vec3 height : {low, high}) {
                    min = glm::min(min, feet + along + aside + height);
                    max = glm::max(max, feet + along + aside + height);
                }
        region.emplace(world, min, max);
    }
    for (int i = 0; i < kProbes; ++i)
        seen.ground[static_cast<std::size_t>(i)] = groundAt(kProbeSpacing * static_cast<float>(i + 1));
    std::vector<std::pair<float, float>> parts;  // distance, top
    // One wide look first, as an eye takes in the road: the close looks only when something stands there.
    const bool something =
        region->SphereCast(feet + up * kWideLookHeight, kWideLookRadius, ahead, kReach, open, QueryTriggers::Ignore)
            .has_value();
    // Parts farther than kBarrierDepth past the nearest are not counted, so once one is seen the other
    // looks need not reach beyond that.
    float reach = kReach;
    for (float side : something ? std::span(kBarrierSides) : std::span<const float>()) {
        for (std::size_t h = 0; h < std::size(kBarrierHeights); ++h) {
            const glm::vec3 origin = feet + across * side + up * kBarrierHeights[h];
            if (const auto hit = FirstWith<SimpleBarrier>(*region, origin, ahead, reach, open, QueryTriggers::Ignore)) {
                parts.emplace_back(hit->distance, kBarrierTops[h]);
                reach = std::min(reach, hit->distance + kBarrierDepth + kProbeSpacing);
            }
        }
    }
    if (!parts.empty()) {
        Barrier nearest{kReach, 0, 0};
        for (const auto& [distance, top] : parts) nearest.near = std::min(nearest.near, distance);
        nearest.far = nearest.near;
        for (const auto& [distance, top] : parts) {
            if (distance > nearest.near + kBarrierDepth) continue;
            nearest.far = std::max(nearest.far, distance);
            nearest.top = std::max(nearest.top, top);
        }
        seen.barrier = nearest;
    }
    if (const auto hit = FirstWith<GlassPanel>(*region, feet + up * 1.4f, ahead, kReach, open, QueryTriggers::Collide))
        seen.pane = hit->distance;
    return seen;
}

Autoplayer::Ground Autoplayer::GroundAt(const Sight& seen, float distance) {
    if (distance < kProbeSpacing * 0.5f) return seen.under;
    const int i = static_cast<int>(std::lround(distance / kProbeSpacing)) - 1;
    // Beyond sight the road is taken to go on: the next look will say.
    if (i >= kProbes) return Ground::Road;
    return seen.ground[static_cast<std::size_t>(std::max(i, 0))];
}

std::pair<float, float> Autoplayer::OverWindow(float top, float speed) {
    const float clear = std::min(top + kClearance, kJumpHeight * 0.98f);
    // The rise eases out (1 - (1 - u)^2 of the height), the fall is free from the top.
    const float rise = kRiseTime * (1 - std::sqrt(1 - clear / kJumpHeight));
    const float fall = kRiseTime + std::sqrt(2 * (kJumpHeight - clear) / kGravity);
    return {speed * rise, speed * fall};
}

Autoplayer::Plan Autoplayer::PlanJump(const Sight& seen, float offset) {
    const float speed = std::max(seen.speed, 0.5f);
    const float full = speed * static_cast<float>(kFlight);
    // Only a barrier under the high part of the flight, or far enough past the landing, lets it through.
    const auto clearOfBarriers = [&](float at) {
        if (!seen.barrier) return true;
        const float near = seen.barrier->near - offset - kBodyRadius, far = seen.barrier->far - offset + kBodyRadius;
        const auto [from, to] = OverWindow(seen.barrier->top, speed);
        const bool overIt = near >= from && far <= std::min(to, at);
        return overIt || near > at + kRunUp || far < 0;
    };
    const auto roadAt = [&](float at) {
        for (float d = -kProbeSpacing; d <= kLandingRoom; d += kProbeSpacing)
            if (GroundAt(seen, offset + at + d) != Ground::Road) return false;
        return clearOfBarriers(at);
    };
    if (roadAt(full - 0.3f)) return {false, 0, true};
    const float earliest = speed * static_cast<float>(kChargeTime + 0.05),
                latest = speed * static_cast<float>(kLatestDive - 0.05);
    for (float at = earliest; at <= latest; at += 0.25f)
        if (roadAt(at)) return {true, at, true};
    for (float at = earliest; at <= latest; at += 0.25f)
        if (GroundAt(seen, offset + at) == Ground::Pool && clearOfBarriers(at)) return {true, at, true};
    return {};
}

std::optional<Autoplayer::Action> Autoplayer::Frame(Scene& scene, double clock, bool tapPending) {
    // On open road a full look every other frame is enough, as the looks are what the player costs: a
    // quiet sight stays quiet past the next frame's run, so at worst a press comes one frame later.
    const bool mayGlance = !_glancedLast && !_holding && !_seen.empty() && Quiet(_seen.back());
    bool glanced = false;
    Sight seen = LookAt(scene, clock, mayGlance, glanced);
    _glancedLast = glanced;
    if (!glanced) _seen.push_back(std::move(seen));
    // Keep the newest sight that is old enough, and everything after it.
    while (_seen.size() > 1 && _seen[1].time <= clock - kReaction + 1e-9) _seen.pop_front();
    if (tapPending || _seen.front().time > clock - kReaction + 1e-9) return std::nullopt;
    return Decide(_seen.front(), clock);
}

std::optional<Autoplayer::Action> Autoplayer::Press(double clock) {
    _holding = true;
    _lastPress = _lastAction = clock;
    return Action{Action::Kind::Down, {}};
}

std::optional<Autoplayer::Action> Autoplayer::Release(double clock) {
    _holding = false;
    _lastAction = clock;
    return Action{Action::Kind::Up, {}};
}

std::optional<Autoplayer::Action> Autoplayer::Decide(const Sight& seen, double clock) {
    // A sight from before the last action cannot show its effect yet (a button still there after its tap).
    if (seen.time <= _lastAction + 1e-9) return std::nullopt;
    if (seen.runner) {
        if (_airborne && seen.onSurface && seen.under == Ground::Pool)
            _solidUntil = seen.time + (_dived ? kHardAfterDive : kHardAfterFall);
        if (seen.onSurface) _dived = false;
        _airborne = !seen.onSurface;
    }
    // A screen fading out after its button was pressed still shows that button: press it once.
    if (seen.button != _tapped) _tapped.clear();
    if (seen.button != _shown) {
        _shown = seen.button;
        _shownSince = seen.time;
    }
    // The tutorials' prompts come first: a frozen world waits for a hold.
    if (const auto want = _tutorial.Decide(seen.tutorial, !seen.button.empty(), _holding, clock)) {
        const bool hold = *want == AutoplayTutorial::Want::Hold;
        if (hold == _holding || (hold && clock - _lastPress < kPressInterval - 1e-9)) return std::nullopt;
        _plan = {};
        _holding = hold;
        _lastAction = clock;
        if (hold) _lastPress = clock;
        return Action{hold ? Action::Kind::Down : Action::Kind::Up, {}};
    }
    if (_holding) return DecideHeld(seen, clock);
    if (clock - _lastPress < kPressInterval - 1e-9) return std::nullopt;
    if (!seen.button.empty()) {
        if (seen.button == _tapped) return std::nullopt;
        // The celebration plays meanwhile, as for a person pleased with the win.
        if (seen.button == kButtons[1] && seen.time - _shownSince < kEnjoyWin - 1e-9) return std::nullopt;
        _tapped = seen.button;
        _lastPress = _lastAction = clock;
        return Action{Action::Kind::Tap, seen.button};
    }
    if (!seen.runner) return std::nullopt;
    // Sinking in a pool: tap to climb, and press for the exit jump once near the top.
    if (seen.inObleck) {
        _plan = {};
        return Press(clock);
    }
    if (!seen.onSurface) return std::nullopt;
    return DecideRunning(seen, clock);
}

std::optional<Autoplayer::Action> Autoplayer::DecideHeld(const Sight& seen, double clock) {
    const double held = clock - _lastPress;
    if (!seen.button.empty()) return Release(clock);
    if (_plan.snatch) {
        const float run = seen.speed * static_cast<float>(clock - seen.time);
        const float travelled = Horizontal(seen.position - _plan.from) + run - _plan.offset;
        const bool landed = seen.onSurface && seen.time > _lastPress + 0.3;
        if ((held >= kChargeTime && travelled >= _plan.diveAt) || held >= kLatestDive || landed) {
            _dived = !landed;
            return Release(clock);
        }
        return std::nullopt;
    }
    const bool falling = seen.runner && !seen.onSurface && seen.verticalSpeed < 0;
    // An exit jump out of a pool is held until it is over, like a jump.
    if (falling || held >= kLongestHold || (seen.inObleck && !seen.obleckExitJump)) return Release(clock);
    return std::nullopt;
}

bool Autoplayer::BarrierDue(const Sight& seen, float offset) {
    if (!seen.barrier) return false;
    // Take off so that the barrier's middle passes under the middle of the high part of the jump.
    const auto [from, to] = OverWindow(seen.barrier->top, std::max(seen.speed, 1.0f));
    const float middle = 0.5f * (seen.barrier->near + seen.barrier->far) - offset;
    return middle <= 0.5f * (from + to);
}

std::optional<Autoplayer::Action> Autoplayer::DecideRunning(const Sight& seen, double clock) {
    const float offset = seen.speed * static_cast<float>(clock - seen.time);
    bool jump = false;
    if (seen.under == Ground::Pool) {
        // On hard goo: run off it if it ends in road while still hard, else jump before it softens.
        const double hardFor = _solidUntil - clock;
        float end = offset;
        while (end < kReach && GroundAt(seen, end) == Ground::Pool) end += kProbeSpacing;
        const bool runsOff = GroundAt(seen, end) == Ground::Road &&
                             end - offset <= static_cast<float>(hardFor) * seen.speed + kSoftRunOff;
        jump = (!runsOff && hardFor <= 0.2) || BarrierDue(seen, offset);
    } else {
        std::optional<float> hazard;
        for (int i = 0; i < kProbes && !hazard; ++i)
            if (seen.ground[static_cast<std::size_t>(i)] != Ground::Road)
                hazard = kProbeSpacing * static_cast<float>(i + 1);
        jump = (hazard && *hazard <= kJumpAt) || BarrierDue(seen, offset);
        // A pane is burst by jumping through it, when the jump comes down on road.
        if (!jump && seen.pane && *seen.pane <= kPaneJumpAt) jump = PlanJump(seen, offset).safe && !PlanJump(seen, offset).snatch;
    }
    if (!jump) return std::nullopt;
    _plan = PlanJump(seen, offset);
    _plan.from = seen.position;
    _plan.offset = offset;
    return Press(clock);
}

}  // namespace oob
