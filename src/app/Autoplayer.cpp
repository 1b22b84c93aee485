#include "app/Autoplayer.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <iterator>
#include <span>
#include <vector>

#include "game/GameData.h"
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
// Goo or a gap is jumped once the character is about this far from its edge; a gap that a jump clears
// from where it clears both ends alike, within kLeastBefore and kMostBefore of it.
constexpr float kJumpAt = 0.8f;
constexpr float kLeastBefore = 0.4f;
constexpr float kMostBefore = 2.0f;
// The body drops once its feet are this close to an edge, while it comes down safely with its feet
// about this much short of the far one: the middle of a gap jump lies this much before the middle of
// the gap's length.
constexpr float kTakeOffRoom = 0.6f;
// After coming down, the run to a barrier that a jump still clears.
constexpr float kRunUp = 4.0f;
// A pane this close is jumped through, when the jump comes down on road.
constexpr float kPaneJumpAt = 1.3f;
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
// What playing teaches about a jump, in seconds: how long a held jump takes to charge a dive, and how
// long goo stays hard after a plain landing or a dive onto it (a little less than it does, to be safe).
constexpr double kChargeTime = 0.7;
// When after the press a dive lets go (charged at about 0.7 s, the jump lands at about 0.93 s), and how
// far from that it may move to come down on good ground.
constexpr double kDiveAt = 0.8;
constexpr double kDiveMargin = 0.04;
constexpr double kLatestDive = 0.95;
constexpr double kHardAfterFall = 0.3;
constexpr double kHardAfterDive = 1.0;
// How quickly the character gets back to its running speed: the part of the way left goes as
// exp(-kRecovery t).
constexpr float kRecovery = 5.0f;
// A held press is let go after this long in any case; a tap out of a pool after kTapHold.
constexpr double kLongestHold = 0.7;
constexpr double kTapHold = 0.05;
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
// Panes are looked for at chest height.
constexpr float kPaneHeight = 1.4f;
constexpr int kMostPassThrough = 6;   // triggers a look goes through before it gives up
// How far a ray from off the character's feet (by offset, square to the way ahead) may run and keep
// within kReach of them.
float Within(float reach, glm::vec3 offset) {
    return std::sqrt(std::max(reach * reach - glm::dot(offset, offset), 0.0f));
}
// How much nearer than what a decision acts on a sight must keep everything for the next look to glance.
constexpr float kQuietMargin = 2.0f;
// Halvings of the probe spacing that find an edge.
constexpr int kEdgeSteps = 3;
// Room around the full look's rays in the box it takes in at once.
constexpr float kRegionRoom = 0.5f;

// Far from still: the body moves in fixed steps, so a frame may well show it where the last one did.
bool Moving(const AutoplayTutorial::Sight& seen) { return seen.stillFor < AutoplayTutorial::kStillFor / 2; }

float Horizontal(glm::vec3 v) { return std::sqrt(v.x * v.x + v.z * v.z); }

// The first collider along the ray whose object carries T, looking through triggers (coins, pools'
// edges) but not through anything solid.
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
        if (!hit->collider || !hit->collider->isTrigger) return std::nullopt;
        travelled += hit->distance + 0.02f;
    }
    return std::nullopt;
}

}  // namespace

double Autoplayer::JumpModel::Flight() const {
    return rise + std::sqrt(2 * height / gravity);
}

Autoplayer::JumpModel Autoplayer::JumpModel::FromGameData() {
    JumpModel model;
    if (GameData::IsRegistered()) {
        model.height = GameData::Default().jumpHeight;
        model.rise = GameData::Default().jumpDuration;
        model.run = GameData::Default().playerSpeed;
    }
    return model;
}

Autoplayer::Autoplayer() : Autoplayer(Pace{}) {}

Autoplayer::Autoplayer(Pace pace)
    : _pace(pace), _random(pace.seed), _jump(JumpModel::FromGameData()), _flight(_jump.Flight()) {}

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

bool Autoplayer::Quiet(const Sight& seen) const {
    if (!seen.runner || !seen.onSurface || seen.inObleck || seen.obleckExitJump || !seen.button.empty()) return false;
    if (seen.under != Ground::Road || seen.tutorial.prompt == FirstTutorial::kJumpText || !Moving(seen.tutorial))
        return false;
    // This sight is acted on a reaction time from now, and its action may come later still.
    const float margin = kQuietMargin + seen.speed * static_cast<float>(_pace.reaction + _pace.spread);
    for (int i = 0; i < kProbes; ++i) {
        if (kProbeSpacing * static_cast<float>(i + 1) > kJumpAt + margin) break;
        if (seen.ground[static_cast<std::size_t>(i)] != Ground::Road) return false;
    }
    if (seen.pane && *seen.pane <= kPaneJumpAt + margin) return false;
    // As if it had run that much farther.
    return !BarrierDue(seen, margin);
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
        // The tuning may have changed with the content (a designer's save).
        _jump = JumpModel::FromGameData();
        _flight = _jump.Flight();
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
    // The farthest probe's ends stay within reach.
    static_assert((kProbes * kProbeSpacing) * (kProbes * kProbeSpacing) +
                      std::max(kProbeLift, kProbeDepth - kProbeLift) * std::max(kProbeLift, kProbeDepth - kProbeLift) <=
                  kReach * kReach);
    // What stands in the way of a look along the road: anything solid, the road itself included.
    const LayerMask solid = world.Mask({"Default", "Surface"});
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
    // The eye finds an edge more closely than the probes stand: the first one ahead, where the road
    // stops and where it comes back.
    const auto refine = [&](float from, Ground before) {
        float lo = from - kProbeSpacing, hi = from;
        for (int step = 0; step < kEdgeSteps; ++step) {
            const float mid = 0.5f * (lo + hi);
            (groundAt(mid) == before ? lo : hi) = mid;
        }
        return hi;
    };
    for (int i = 0; i < kProbes && !seen.edge; ++i) {
        if (seen.ground[static_cast<std::size_t>(i)] == Ground::Road) continue;
        const float at = kProbeSpacing * static_cast<float>(i + 1);
        const Ground before = i == 0 ? seen.under : seen.ground[static_cast<std::size_t>(i - 1)];
        if (before != Ground::Road) break;
        seen.edge = refine(at, Ground::Road);
        for (int j = i + 1; j < kProbes; ++j)
            if (seen.ground[static_cast<std::size_t>(j)] == Ground::Road) {
                seen.edgeEnd = refine(kProbeSpacing * static_cast<float>(j + 1), seen.ground[static_cast<std::size_t>(j - 1)]);
                break;
            }
    }
    std::vector<std::pair<float, float>> parts;  // distance, top
    // One wide look first, as an eye takes in the road: the close looks only when something stands there.
    // It says only where to look closer: what is seen is what the rays meet.
    const bool something = region->SphereCast(feet + up * kWideLookHeight, kWideLookRadius, ahead,
                                              Within(kReach - kWideLookRadius, up * kWideLookHeight), open,
                                              QueryTriggers::Ignore)
                               .has_value();
    // Parts farther than kBarrierDepth past the nearest are not counted, so once one is seen the other
    // looks need not reach beyond that.
    float reach = kReach;
    for (float side : something ? std::span(kBarrierSides) : std::span<const float>()) {
        for (std::size_t h = 0; h < std::size(kBarrierHeights); ++h) {
            const glm::vec3 offset = across * side + up * kBarrierHeights[h];
            const float length = std::min(reach, Within(kReach, offset));
            if (const auto hit =
                    FirstWith<SimpleBarrier>(*region, feet + offset, ahead, length, solid, QueryTriggers::Ignore)) {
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
    if (const auto hit = FirstWith<GlassPanel>(*region, feet + up * kPaneHeight, ahead, Within(kReach, up * kPaneHeight),
                                               solid, QueryTriggers::Collide))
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

std::pair<float, float> Autoplayer::OverWindow(float top, float speed) const {
    const float clear = std::min(top + kClearance, _jump.height * 0.98f);
    // The rise eases out (1 - (1 - u)^2 of the height), the fall is free from the top.
    const float rise = _jump.rise * (1 - std::sqrt(1 - clear / _jump.height));
    const float fall = _jump.rise + std::sqrt(2 * (_jump.height - clear) / _jump.gravity);
    return {speed * rise, speed * fall};
}

Autoplayer::Plan Autoplayer::PlanJump(const Sight& seen, float offset) const {
    const float speed = std::max(seen.speed, 0.5f);
    const float full = speed * static_cast<float>(_flight);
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
    // A dive lets go halfway between the charge and the landing, so that one a little early or late
    // still dives; only when that comes down on bad ground is it moved a little.
    for (const double when : {kDiveAt, kDiveAt - kDiveMargin, kDiveAt + kDiveMargin})
        if (roadAt(speed * static_cast<float>(when))) return {true, speed * static_cast<float>(when), true};
    for (const double when : {kDiveAt, kDiveAt - kDiveMargin, kDiveAt + kDiveMargin}) {
        const float at = speed * static_cast<float>(when);
        if (GroundAt(seen, offset + at) == Ground::Pool && clearOfBarriers(at)) return {true, at, true};
    }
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
    const double reaction = _pace.reaction;
    while (_seen.size() > 1 && _seen[1].time <= clock - reaction + 1e-9) _seen.pop_front();
    if (tapPending) return std::nullopt;
    // An action on its way is made before anything new is decided.
    if (_pending) {
        if (clock + 1e-9 < _pending->due) return std::nullopt;
        const Pending pending = *_pending;
        _pending.reset();
        return Emit(pending.action, clock, pending.sight);
    }
    if (_seen.front().time > clock - reaction + 1e-9) return std::nullopt;
    const auto action = Decide(_seen.front(), clock);
    if (!action) return std::nullopt;
    const double late = _pace.spread > 0 ? std::uniform_real_distribution<double>(0, _pace.spread)(_random) : 0;
    if (late <= 0) return Emit(*action, clock, _seen.front().time);
    _pending = Pending{*action, clock + late, _seen.front().time};
    return std::nullopt;
}

std::optional<Autoplayer::Action> Autoplayer::Emit(const Action& action, double clock, double sight) {
    const bool press = action.kind != Action::Kind::Up;
    if (press) _lastPress = clock;
    if (press) StartJump(clock);
    _lastAction = clock;
    _made.push_back({clock, sight, press});
    return action;
}

float Autoplayer::Lead(const Sight& seen, double clock) const {
    // Aimed at the middle of the spread.
    const float dt = static_cast<float>(clock - seen.time + _pace.spread / 2);
    const float top = _jump.run;
    if (seen.speed >= top || seen.inObleck) return seen.speed * dt;
    // Slower than it runs, the character is getting back to speed (after a dive, a pool): the speed
    // judged over the last looks is about what it was half their span ago.
    const float lag = std::exp(-kRecovery * static_cast<float>(SpeedTrack::kWindow / 2));
    const float now = top - (top - seen.speed) * lag;
    return top * dt - (top - now) * (1 - std::exp(-kRecovery * dt)) / kRecovery;
}

void Autoplayer::StartJump(double clock) {
    if (_hold != Hold::Jump && _hold != Hold::Snatch) return;
    // Held in the air, the jump starts when the last one comes down.
    _jumpStart = std::max(clock, _landBefore);
    _landAt = _hold == Hold::Jump ? _jumpStart + _flight : -1e9;
    _landed = false;
}

std::optional<Autoplayer::Action> Autoplayer::Press(double clock) {
    _landBefore = _landAt;
    StartJump(clock);
    _holding = true;
    _lastPress = _lastAction = clock;
    return Action{Action::Kind::Down, {}};
}

std::optional<Autoplayer::Action> Autoplayer::Tap(double clock) {
    _plan = {};
    _hold = Hold::Tap;
    return Press(clock);
}

std::optional<Autoplayer::Action> Autoplayer::Release(double clock) {
    _holding = false;
    _lastAction = clock;
    return Action{Action::Kind::Up, {}};
}

std::optional<Autoplayer::Action> Autoplayer::Decide(const Sight& seen, double clock) {
    // What the hand does without waiting for the eyes: lets go of a tap, or at the top of a jump, as it
    // has learnt how long the rise takes.
    const double held = clock - _lastPress;
    if (_holding && _hold == Hold::Tap) return held >= kTapHold - 1e-9 ? Release(clock) : std::nullopt;
    if (_holding && _hold == Hold::Jump && clock - _jumpStart + _pace.spread / 2 >= _jump.rise) return Release(clock);
    // A sight from before the last action cannot show its effect yet (a button still there after its tap);
    // only tapping out of a pool goes on as a rhythm until the eyes see the character out.
    if (seen.time <= _lastAction + 1e-9) {
        if (!_holding && _hold == Hold::Tap && seen.inObleck && held >= kPressInterval - 1e-9) return Tap(clock);
        return std::nullopt;
    }
    if (seen.runner) {
        // How long its own jumps fly, as it sees them come down.
        if (_airborne && seen.onSurface && _hold == Hold::Jump && !_landed) {
            const double flew = seen.time - _jumpStart;
            if (flew > 0.5 * _jump.Flight() && flew < 1.5 * _jump.Flight()) _flight = 0.5 * (_flight + flew);
            _landed = true;
        }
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
        _hold = Hold::None;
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
        _landAt = -1e9;
        return Tap(clock);
    }
    if (_hold == Hold::Tap) _hold = Hold::None;
    if (seen.onSurface) return DecideRunning(seen, clock, 0);
    // In a jump of its own it knows when it comes down, and plans the next take-off from there.
    if (seen.obleckExitJump || _landAt < seen.time) return std::nullopt;
    const float landing = seen.speed * static_cast<float>(_landAt - seen.time);
    if (GroundAt(seen, landing) != Ground::Road) return std::nullopt;
    return DecideRunning(seen, clock, landing);
}

std::optional<Autoplayer::Action> Autoplayer::DecideHeld(const Sight& seen, double clock) {
    const double held = clock - std::max(_lastPress, _jumpStart);
    if (!seen.button.empty()) return Release(clock);
    if (_plan.snatch) {
        const float run = Lead(seen, clock);
        const float travelled = Horizontal(seen.position - _plan.from) + run - _plan.offset;
        const bool landed = seen.onSurface && seen.time > _lastPress + 0.3;
        if ((held >= kChargeTime && travelled >= _plan.diveAt) || held >= kLatestDive || landed) {
            _dived = !landed;
            return Release(clock);
        }
        return std::nullopt;
    }
    return held >= kLongestHold ? Release(clock) : std::nullopt;
}

bool Autoplayer::BarrierDue(const Sight& seen, float offset) const {
    if (!seen.barrier) return false;
    // Take off so that the barrier's middle passes under the middle of the high part of the jump.
    const auto [from, to] = OverWindow(seen.barrier->top, std::max(seen.speed, 1.0f));
    const float middle = 0.5f * (seen.barrier->near + seen.barrier->far) - offset;
    return middle <= 0.5f * (from + to);
}

float Autoplayer::SpeedBy(const Sight& seen, double clock) const {
    const float top = _jump.run;
    if (seen.speed >= top || seen.inObleck) return seen.speed;
    const float dt = static_cast<float>(clock - seen.time + _pace.spread / 2);
    const float now = top - (top - seen.speed) * std::exp(-kRecovery * static_cast<float>(SpeedTrack::kWindow / 2));
    return top - (top - now) * std::exp(-kRecovery * dt);
}

std::optional<Autoplayer::Action> Autoplayer::DecideRunning(const Sight& sight, double clock, float landing) {
    const float offset = Lead(sight, clock);
    // A jump taken now flies at the speed the character will have by then (back to speed after a dive).
    Sight seen = sight;
    seen.speed = SpeedBy(sight, clock);
    bool jump = false;
    if (seen.under == Ground::Pool && landing <= 0) {
        // On hard goo: run off it if it ends in road while still hard, else jump before it softens.
        const double hardFor = _solidUntil - clock;
        float end = offset;
        while (end < kReach && GroundAt(seen, end) == Ground::Pool) end += kProbeSpacing;
        const bool runsOff = GroundAt(seen, end) == Ground::Road &&
                             end - offset <= static_cast<float>(hardFor) * seen.speed + kSoftRunOff;
        jump = (!runsOff && hardFor <= 0.2) || BarrierDue(seen, offset);
    } else {
        // Only what lies past the landing of a jump in the air is still to come.
        std::optional<float> hazard;
        for (int i = 0; i < kProbes && !hazard; ++i) {
            const float at = kProbeSpacing * static_cast<float>(i + 1);
            if (at > landing && seen.ground[static_cast<std::size_t>(i)] != Ground::Road) hazard = at;
        }
        const bool barrierAhead = seen.barrier && seen.barrier->near > landing;
        // Over a gap or a pool that a jump clears, take off so that it clears it by as much at both ends.
        float before = kJumpAt;
        if (seen.edge && seen.edgeEnd) {
            const float length = seen.speed * static_cast<float>(_flight);
            const float gap = *seen.edgeEnd - *seen.edge;
            if (gap < length) before = std::clamp(0.5f * (length - gap) + kTakeOffRoom, kLeastBefore, kMostBefore);
        }
        if (seen.edge && *seen.edge > landing) hazard = *seen.edge;
        jump = (hazard && *hazard - offset <= before) || (barrierAhead && BarrierDue(seen, offset));
        // A pane is burst by jumping through it, when the jump comes down on road.
        if (!jump && seen.pane && *seen.pane > landing && *seen.pane - offset <= kPaneJumpAt) {
            const Plan plan = PlanJump(seen, offset);
            jump = plan.safe && !plan.snatch;
        }
    }
    if (!jump) return std::nullopt;
    _plan = PlanJump(seen, offset);
    _plan.from = seen.position;
    _plan.offset = offset;
    _hold = _plan.snatch ? Hold::Snatch : Hold::Jump;
    return Press(clock);
}

}  // namespace oob
