#include "obstacles/GlassPanel.h"

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/StateHash.h"
#include "platform/core/Trace.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/MeshRenderer.h"
#include "player/PlayerPhysics.h"

#include <algorithm>

namespace oob {

namespace {

constexpr float kFragmentMass = 50;
constexpr float kShrinkSeconds = 2;
constexpr double kCrumbleInterval = 0.1;
constexpr const char* kDebrisLayer = "Debris";

void Freeze(RigidBody& body, bool frozen) {
    body.freezePositionX = body.freezePositionY = body.freezePositionZ = frozen;
    body.freezeRotationX = body.freezeRotationY = body.freezeRotationZ = frozen;
    body.ApplySettings();
}

}  // namespace

void GlassPanel::OnFirstEnabled() { _fracture = Object().GetComponentInChildren<Fracture>(true); }

PlayerPhysics* GlassPanel::PlayerOf(const Component& collider) {
    const RigidBody* body = Collider::BodyOf(collider);
    return body ? body->Object().GetComponentInParent<PlayerPhysics>() : nullptr;
}

void GlassPanel::OnTriggerEnter(Component& otherCollider) {
    PlayerPhysics* player = PlayerOf(otherCollider);
    if (!player) return;
    _inside.emplace_back(&otherCollider);
    if (!player->IsOnSurface()) {
        Demolishion();
        Release(true);
        return;
    }
    if (glm::distance(otherCollider.Object().WorldPosition(), Object().WorldPosition()) < 1.0f) Demolishion();
}

void GlassPanel::OnTriggerExit(Component& otherCollider) {
    PlayerPhysics* player = PlayerOf(otherCollider);
    if (!player) return;
    std::erase_if(_inside, [&otherCollider](const Ref<Component>& c) { return !c || c.Get() == &otherCollider; });
    // The character has left when its last collider has: its capsule and every ragdoll bone come one by one.
    if (!_inside.empty()) return;
    if (!_demolished) Demolishion();
    Release(!player->IsOnSurface());
}

void GlassPanel::Release(bool explosion) {
    // One pane breaks once, however many of the character's colliders pass through it.
    if (_released) return;
    _released = true;
    StartRoutine(Activate(explosion));
}

void GlassPanel::HashState(StateHash& hash) const {
    hash.Add(Object().WorldPosition());
    hash.Add(_demolished);
    hash.Add(static_cast<std::uint64_t>(_fragments.size()));
}

void GlassPanel::Demolishion() {
    if (_demolished) return;
    _demolished = true;
    _fragments.clear();
    if (!_fracture) return;  // nothing to break into: activations release nothing
    _fracture->Activate();
    _fracture->Demolish();
    for (const Ref<SceneObject>& fragment : _fracture->Fragments()) {
        if (!fragment) continue;
        auto* body = fragment->GetComponent<RigidBody>();
        if (!body) continue;
        body->mass = kFragmentMass;
        Freeze(*body, true);  // hangs where the pane was until an activation reaches it
        if (auto* renderer = fragment->GetComponent<MeshRenderer>()) renderer->castShadows = false;
        _fragments.emplace_back(body);
    }
    PhysicsWorld::Of(GetScene()).Sync();
    SceneObject& panel = Object();
    std::stable_sort(_fragments.begin(), _fragments.end(), [&panel](const Ref<RigidBody>& a, const Ref<RigidBody>& b) {
        return panel.InverseTransformPoint(a->Object().WorldPosition()).z <
               panel.InverseTransformPoint(b->Object().WorldPosition()).z;
    });
}

glm::vec3 GlassPanel::BurstCentre() const {
    // The second child places it; a pane authored without one bursts from its own centre.
    if (Object().ChildCount() < 2) return Object().WorldPosition();
    const SceneObject& marker = Object().Child(1);
    return marker.WorldPosition() + 1.5f * marker.TransformDirection({0, -1, 0});
}

Routine GlassPanel::Activate(bool explosion) {
    Trace::Emit("glass", {{"mode", explosion ? "burst" : "crumble"}});
    // A copy: a later split cannot happen, but the list must not move under a crumble's waits.
    const std::vector<Ref<RigidBody>> fragments = _fragments;
    for (const Ref<RigidBody>& ref : fragments) {
        // Destroyed by an earlier activation's shrink: left alone.
        if (!ref) continue;
        RigidBody& body = *ref;
        Freeze(body, false);
        // It stops colliding on the "Debris" layer, which the layer table lets pass through everything:
        // switching its collider off would take the body out of the physics world, and it must fall.
        body.Object().SetLayer(kDebrisLayer);
        if (auto* collider = body.Object().GetComponent<Collider>()) collider->Refresh();
        // Settings take effect here, so the velocity and the pushes below meet the mass of 50.
        PhysicsWorld::Of(GetScene()).Sync();
        body.SetVelocity({0, 0, 0});
        Ref<SceneObject> fragment = &body.Object();
        GetScene()
            .GetTweens()
            .Value<glm::vec3>(fragment.Get(), fragment->LocalScale(), glm::vec3(0.01f), kShrinkSeconds,
                              [fragment](const glm::vec3& s) {
                                  if (fragment) fragment->SetLocalScale(s);
                              })
            .OnComplete([fragment] {
                if (fragment) fragment->Destroy();
            });
        const glm::vec3 away = body.Object().WorldPosition() - BurstCentre();
        const glm::vec3 d = glm::length(away) > 0 ? glm::normalize(away) : glm::vec3(0);
        body.AddTorque(d * (explosion ? 50.0f : 5.0f), ForceMode::Impulse);
        if (explosion) {
            body.AddForce(d * (body.mass * 5), ForceMode::Impulse);
        } else {
            co_await WaitSeconds{kCrumbleInterval};
        }
    }
    if (explosion) {
        SoundHolder::Default().PlayFromSoundPack("GlassBroke", false);
        Object().Destroy();
    }
}

}  // namespace oob
