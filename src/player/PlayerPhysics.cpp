/*
 * Moves the body in fixed steps and tells listeners about surface and pool contact. Each step
 * makes one downward ray from the ragdoll's body origin, settles surface contact first, and then
 * lets gravity, the return to the path, the pointer marker and the water test run on that result.
 * Pool contact arrives separately through ToggleObleckState and feeds the same step: a walkable
 * pool counts as surface, any other one suspends gravity.
 */
#include "player/PlayerPhysics.h"

#include "audio/SoundHolder.h"
#include "game/GameData.h"
#include "game/UIManager.h"
#include "oobleck/OobleckSimulation.h"
#include "oobleck/Water.h"
#include "platform/content/Content.h"
#include "platform/content/Template.h"
#include "platform/core/Scene.h"
#include "platform/core/Trace.h"
#include "platform/particles/ParticleEffect.h"
#include "platform/physics/PhysicsWorld.h"
#include "player/PlayerRagdoll.h"

#include <algorithm>

namespace oob {

namespace {

constexpr glm::vec3 kUp{0, 1, 0};
constexpr float kRayLift = 2.0f;
// The ray starts 2 above the origin, so this length reaches 0.05 below it. Landing sinks the body
// by that same 0.05 under the hit point.
constexpr float kSurfaceRayLength = 2.05f;
constexpr float kSurfaceDepth = 0.05f;
constexpr float kMarkerRayLength = 1000.0f;
constexpr float kGravity = -9.8f;

float Clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }

}  // namespace

void PlayerPhysics::OnFirstEnabled() { _ragdoll = GetComponent<PlayerRagdoll>(); }

// The forwarding lambda captures this, so it must leave the pool's event before the body goes.
void PlayerPhysics::OnDestroyed() { ForgetObleck(); }

void PlayerPhysics::ToggleObleckState(bool arg, OobleckSimulation& obleck, bool& isFall, bool& isSnatch) {
    // Both outputs are read before OnObleckTouch is raised: PlayerSnatchControll answers that
    // event by ending the dive, which would clear _isSnatchActive.
    isFall = !_isOnSurface && _verticalSpeed < -1;
    isSnatch = _isSnatchActive;
    if (!arg) {
        if (_obleck.Get() == &obleck) ForgetObleck();
        return;
    }
    SoundHolder::Default().PlayFromSoundPack("ObleckHit", false);
    ForgetObleck();
    _obleck = &obleck;
    glm::vec3 position = Object().WorldPosition();
    position.y = obleck.Object().Child(0).TransformPoint({0, 0.5f, 0}).y;
    Object().SetWorldPosition(position);
    OnObleckTouch.Raise();
    _forwardedObleck = &obleck;
    _drownJumpForwarding = obleck.OnDrownJump.Add([this] { OnObleckDrowJump.Raise(); });
}

void PlayerPhysics::ForgetObleck() {
    // Needs both the pool and the handle, so it runs before they are cleared. A second call finds
    // them empty and does nothing.
    if (_forwardedObleck && _drownJumpForwarding) _forwardedObleck->OnDrownJump.Remove(_drownJumpForwarding);
    _forwardedObleck = Ref<OobleckSimulation>();
    _drownJumpForwarding = 0;
    _obleck = Ref<OobleckSimulation>();
}

void PlayerPhysics::ToggleSnatchState(bool arg) {
    // Ending a dive leaves the speed alone, so in the air gravity carries on from the dash speed.
    if (arg) _verticalSpeed = -GameData::Default().dashSpeed;
    _isSnatchActive = arg;
}

// A walkable pool counts as ground, not as a pool to sink in; the getters below then give their
// neutral values, 0 and 1.
bool PlayerPhysics::IsInObleck() const { return _obleck && !_obleck->IsWalkable(); }
bool PlayerPhysics::IsObleckExitJump() const { return IsInObleck() && _obleck->ExitJump(); }
float PlayerPhysics::DrownSpeed() const { return IsInObleck() ? _obleck->DrownSpeed() : 0.0f; }
float PlayerPhysics::ObleckSpeedFactor() const { return IsInObleck() ? _obleck->SpeedFactor() : 1.0f; }

void PlayerPhysics::OnFixedStep() {
    const float h = static_cast<float>(GetTime().deltaTime);
    const Ray rayDown{_ragdoll->GetCurentBodyOrigin() + kUp * kRayLift, -kUp};
    PhysicsWorld& world = PhysicsWorld::Of(GetScene());
    const bool hit =
        world.Raycast(rayDown.origin, rayDown.direction, kSurfaceRayLength, world.Mask({"Surface"})).has_value();
    _isOnSurface = hit || (_obleck && _obleck->IsWalkable());
    // Must come before GravityUpdate, which zeroes the speed on a surface: the landing trace and
    // sound still need the speed of the fall.
    if (_isOnSurface != _isOnSurfaceLastFrame) SurfaceContactChange();
    _isOnSurfaceLastFrame = _isOnSurface;
    GravityUpdate(h);
    MoveToSplinePathUpdate(h);
    PlayerPointerMoveUpdate(rayDown, h);
    WaterFallUpdate(rayDown);
}

void PlayerPhysics::SurfaceContactChange() {
    if (_isOnSurface) {
        _isPunched = false;
        Trace::Emit("land", {{"vertical_speed", static_cast<double>(_verticalSpeed)}});
        const glm::vec3 origin = Object().WorldPosition() + kUp * kRayLift;
        PhysicsWorld& world = PhysicsWorld::Of(GetScene());
        // Finds nothing when the ground is, say, a walkable pool outside the "Surface" layer; the
        // height then stays as it is.
        if (const auto snap = world.Raycast(origin, -kUp, kSurfaceRayLength, world.Mask({"Surface"}))) {
            Object().SetWorldPosition(snap->point - kSurfaceDepth * kUp);
            // Only a fall onto the road: a pool that a landing made solid has sounded already.
            if (_verticalSpeed < -1) SoundHolder::Default().PlayFromSoundPack("Land", false);
        }
    }
    OnSurfaceContactChanged.Raise(_isOnSurface);
}

void PlayerPhysics::GravityUpdate(float h) {
    // While any of these holds, the speed stays 0, so a fall after a jump starts from rest.
    if (IsInObleck() || _isOnSurface || _isJumpActive || _ragdoll->IsRagdolled()) {
        _verticalSpeed = 0;
        return;
    }
    // A dive that began while the speed was held at 0 must still descend, so it is set every step.
    if (_isSnatchActive) {
        _verticalSpeed = -GameData::Default().dashSpeed;
    } else {
        // Speed changes before position: from rest with h 0.02 and scale 1 it becomes -0.196, and
        // the body drops 0.00392.
        _verticalSpeed += h * kGravity * _gravityScale;
    }
    Object().SetWorldPosition(Object().WorldPosition() + glm::vec3(0, h * _verticalSpeed, 0));
}

void PlayerPhysics::MoveToSplinePathUpdate(float h) {
    if (_ragdoll->IsRagdolled()) return;
    glm::vec3 local = Object().LocalPosition();
    // Closes a share of the gap per step: with h 0.02, x goes 2, 1.8, 1.62. The clamp prevents
    // overshoot once h exceeds 0.2.
    local.x += (0 - local.x) * Clamp01(5 * h);
    Object().SetLocalPosition(local);
}

void PlayerPhysics::PlayerPointerMoveUpdate(const Ray& rayDown, float h) {
    if (!_playerPointerParts) return;
    SceneObject& marker = _playerPointerParts->Object();
    glm::vec3 target{0};
    // A hidden marker isn't moved; it shrinks to nothing where it last stood, as it also does when
    // the ray hits nothing.
    const bool hidden = _isOnSurface || _obleck || UIManager::Default().CurentState() != UIManager::State::Process;
    if (!hidden) {
        PhysicsWorld& world = PhysicsWorld::Of(GetScene());
        if (const auto hit = world.Raycast(rayDown.origin, rayDown.direction, kMarkerRayLength,
                                           world.AllExcept({"Player"}))) {
            marker.SetWorldPosition(hit->point + 0.01f * kUp);
            target = {0.5f, 1, 0.5f};
        }
    }
    const glm::vec3 scale = marker.LocalScale();
    marker.SetLocalScale(scale + (target - scale) * Clamp01(10 * h));
}

void PlayerPhysics::WaterFallUpdate(const Ray& rayDown) {
    UIManager& ui = UIManager::Default();
    // Setting Fail below makes later steps stop here, so the splash and traces come once.
    if (ui.CurentState() == UIManager::State::Fail) return;
    const Water* water = Water::Default();
    if (!water) return;  // a level without water has no water fall
    const float waterHeight = water->Height();
    // The ray starts 2 above the body origin, so with water at height 0 the origin must sink below
    // -2.
    if (!(rayDown.origin.y < waterHeight)) return;
    Trace::Emit("water_fall");
    Trace::Emit("fail", {{"cause", "water"}});
    SoundHolder::Default().PlayFromSoundPack("WaterSplash", false);
    ui.SetCurentState(UIManager::State::Fail);
    if (_ragdoll->IsRagdolled()) {
        _ragdoll->StopPartsVelocity();
    } else {
        _ragdoll->EnableRagdoll();
    }
    if (!_waterFallParts) return;
    SceneObject* root = Object().Parent();
    // Parented beside the moving root, so the splash stays where it was spawned.
    SceneObject& splash = Content::Current().Instantiate(*_waterFallParts, root ? root->Parent() : nullptr);
    splash.SetWorldPosition({rayDown.origin.x, waterHeight + 0.1f, rayDown.origin.z});
    const ParticleEffect* effect = splash.GetComponentInChildren<ParticleEffect>(true);
    GetScene().DestroyAfter(splash, effect ? effect->Duration() : 0.0);
}

}  // namespace oob
