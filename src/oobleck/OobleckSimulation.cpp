/*
 * Runs an oobleck pool's reaction to the character. Entering the trigger gives the surface a
 * contact point, and a fall also makes the pool solid for a time set in GameData, with crack
 * particles and a crust that fades over the same time. While the character is inside and the pool
 * is liquid, OnFrame drives the drowning. Leaving ends the drowning and hands the contact point to
 * the surface, but does not shorten the solid time.
 */
#include "oobleck/OobleckSimulation.h"

#include "game/GameData.h"
#include "oobleck/FluidSurface.h"
#include "platform/content/Content.h"
#include "platform/content/Template.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/StateHash.h"
#include "platform/core/Trace.h"
#include "platform/particles/ParticleEffect.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "player/PlayerJumpControll.h"
#include "player/PlayerPhysics.h"
#include "player/PlayerRagdollExit.h"

#include <algorithm>

namespace oob {

namespace {
constexpr float kEffectEndDistance = 1.5f;
// In the surface's local space, where the top face is at 0.5, so effects sit just above it.
constexpr float kEffectLift = 0.51f;
}  // namespace

void OobleckSimulation::OnFirstEnabled() { _fluid = GetComponentInChildren<FluidSurface>(true); }

// Measured along the surface's local z, which runs from -0.5 to 0.5. With a margin of 1 on a pool
// scaled to 10, the bound is 0.5 - 0.1 = 0.4. A pool no longer than twice the margin has no
// inside, and the result is false everywhere.
bool OobleckSimulation::IsPlayerInBounds() const {
    if (!_playerBody || !_fluid) return false;
    const float z = _fluid->Object().InverseTransformPoint(_playerBody->Object().WorldPosition()).z;
    const float bound = 0.5f - GameData::Default().nonDrownBounds / Object().LocalScale().z;
    return z < bound && z > -bound;
}

// Clamped at 0: on a pool shorter than 3 the raw limit is negative, and a clamp range whose minimum
// exceeds its maximum has no meaning.
float OobleckSimulation::EffectLimit() const {
    // On a pool scaled to 10 this is 0.5 - 0.15 = 0.35.
    return std::max(0.0f, 0.5f - kEffectEndDistance / Object().LocalScale().z);
}

void OobleckSimulation::OnFrame() {
    if (!_fluid) return;
    if (_playerBody && !_isSolid && !_isPlayerDrown) StartPlayerDrowning();
    // Tested afresh after StartPlayerDrowning, so a drowning can get its first update in the frame
    // it starts.
    if (_playerBody && !_isSolid && _isPlayerDrown) {
        PlayerDrownUpdate();
        return;
    }
    _exitJump = false;
}

void OobleckSimulation::OnTriggerEnter(Component& otherCollider) {
    RigidBody* rigidBody = Collider::BodyOf(otherCollider);
    if (!rigidBody) return;
    SceneObject& entering = rigidBody->Object();
    // Told before the player test, since a ragdoll part's body need not carry PlayerPhysics.
    if (auto* ragdollPart = entering.GetComponent<PlayerRagdollExit>()) ragdollPart->ObleckTriggerEnter();
    PlayerPhysics* player = entering.GetComponent<PlayerPhysics>();
    if (!player || !_fluid) return;
    _playerBody = entering.GetComponent<PlayerJumpControll>();
    bool isFall = false;
    bool isSnatch = false;
    player->ToggleObleckState(true, *this, isFall, isSnatch);
    if (isFall) {
        SpawnCrackParts(*player, isSnatch);
        // The old wait must not outlive a new landing: with a delay of 2 s and landings at 0 and
        // 1, it would turn the pool liquid at 2 instead of 3.
        if (_fluidTimer) StopRoutine(_fluidTimer);
        const GameData& data = GameData::Default();
        const float delay = isSnatch ? data.obleckSolidTimeSnatch : data.obleckSolidTimeSimple;
        // Set before the routine starts, because its first trace reads it.
        _solidBySnatch = isSnatch;
        _fluid->ColorSolidAnimation(delay);
        // Runs at once up to its wait, so the pool is solid when this handler returns.
        _fluidTimer = StartRoutine(SetToSolidState(delay));
    }
    CreateContact(entering);
}

void OobleckSimulation::OnTriggerExit(Component& otherCollider) {
    RigidBody* rigidBody = Collider::BodyOf(otherCollider);
    if (!rigidBody) return;
    PlayerPhysics* player = rigidBody->Object().GetComponent<PlayerPhysics>();
    if (!player) return;
    bool isFall = false;
    bool isSnatch = false;
    player->ToggleObleckState(false, *this, isFall, isSnatch);
    PlayerObleckExit();
}

void OobleckSimulation::HashState(StateHash& hash) const {
    hash.Add(Object().WorldPosition());
    hash.Add(Object().WorldRotation());
    hash.Add(Object().LocalScale());
    hash.Add(_isSolid);
    // The end of the wait tells apart pools that are solid from landings at different times; -1
    // stands for no wait.
    const std::optional<double> solidEnd = _fluidTimer ? GetScene().GetRoutines().WaitEnd(_fluidTimer) : std::nullopt;
    hash.Add(solidEnd.value_or(-1.0));
    hash.Add(bool(_playerBody));
    hash.Add(_isPlayerDrown);
    hash.Add(_drownSpeed);
    hash.Add(_exitJump);
    hash.Add(_speedFactor);
}

// _playerBody is cleared last, so it is still set while the drowning is stopped. A second call
// finds it empty and does nothing.
void OobleckSimulation::PlayerObleckExit() {
    if (!_playerBody) return;
    StopPlayerDrowning();
    RemoveContact();
    _playerBody = Ref<PlayerJumpControll>();
}

Routine OobleckSimulation::SetToSolidState(float delay) {
    // Every landing starts a new solid time, so each is traced, a restart while solid too.
    Trace::Emit("pool", {{"name", Object().Name()}, {"solid", true}, {"snatch", _solidBySnatch}});
    _isSolid = true;
    co_await WaitSeconds{delay};
    _isSolid = false;
    // Cleared so that the next landing does not stop a finished routine and HashState reports no
    // wait.
    _fluidTimer = 0;
    Trace::Emit("pool", {{"name", Object().Name()}, {"solid", false}, {"snatch", _solidBySnatch}});
}

void OobleckSimulation::CreateContact(SceneObject& contactedBody) {
    // Removing the old contact puts its point under the surface, which lets AddContactPoint
    // destroy it.
    if (_curentContact) RemoveContact();
    SceneObject& point = GetScene().CreateObject("contactPoint");
    _curentContact = &point;
    // As a child at the body's origin, the point follows the body without further updates.
    point.SetParent(&contactedBody, true);
    point.SetLocalPosition({0, 0, 0});
    _fluid->AddContactPoint(point);
}

void OobleckSimulation::RemoveContact() {
    if (!_curentContact) return;
    if (_fluid) _fluid->RemoveContactPoint();
    // Only the reference is dropped; the surface destroys the point when the waves have faded or a
    // new contact arrives.
    _curentContact = Ref<SceneObject>();
}

SceneObject* OobleckSimulation::SpawnOnSurface(const Template& effect, glm::vec3 characterWorld) {
    SceneObject& instance = Content::Current().Instantiate(effect, GetScene());
    SceneObject& surface = _fluid->Object();
    instance.SetParent(&surface, true);
    const float limit = EffectLimit();
    // Keeps the effect off the pool's ends: with a limit of 0.35, a character at 0.48 gets it at
    // 0.35. Across the pool it is always centred.
    const float z = std::clamp(surface.InverseTransformPoint(characterWorld).z, -limit, limit);
    instance.SetLocalPosition({0, kEffectLift, z});
    return &instance;
}

void OobleckSimulation::SpawnCrackParts(PlayerPhysics& player, bool isSnatch) {
    if (!_crackPartsTemplate) return;
    SceneObject* instance = SpawnOnSurface(*_crackPartsTemplate, player.Object().WorldPosition());
    instance->SetLocalScale({1, 1, 1});
    auto* crack = instance->GetComponent<ParticleEffect>();
    if (!crack) return;
    // A plain fall cracks less than a snatch: half the lifetime and three quarters of the size.
    // Both are reduced to constants taken at time zero, and set before Play so that the first
    // particles have them.
    if (!isSnatch) {
        crack->SetStartLifetime(ParticleValue::Constant(crack->StartLifetime().AtTimeZero() * 0.5f));
        crack->SetStartSize(ParticleValue::Constant(crack->StartSize().AtTimeZero() * 0.75f));
    }
    crack->Play();
    GetScene().DestroyAfter(*instance, crack->Duration());
}

}  // namespace oob
