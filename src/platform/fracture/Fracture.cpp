/*
 * Cuts the pane into hidden shard objects up front and swaps them in when it breaks. OnCreated
 * fills _pieces and _fragments in step, so index i in both means the same shard, and Break relies
 * on that to place each one. Two one-way flags, _activated and _demolished, may be set in either
 * order: whichever of Activate and Demolish comes second sets the bodies moving. An impulse takes
 * effect only if Activate came first.
 */
#include "platform/fracture/Fracture.h"

#include <glm/gtc/quaternion.hpp>

#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ConvexHullCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/InterpolatedMotion.h"
#include "platform/render/MeshHolder.h"
#include "platform/render/MeshRenderer.h"

namespace oob {

void Fracture::OnCreated() {
    // Drawn even when authored, so a pane with a seed leaves the scene's sequence as one without.
    const int drawn = GetRandom().Range(1, 1 << 30);
    const std::uint64_t cutSeed = std::uint64_t(seed > 0 ? seed : drawn);
    // The object's scale is baked into the geometry here, which is why Break later cancels the
    // scale of a shard's parent.
    const glm::vec3 extent = size * Object().LossyScale();
    std::vector<Shard> shards = PaneCut::Cut(extent, shardCount, cutSeed);

    std::shared_ptr<Material> shardMaterial = material;
    if (!shardMaterial) {
        if (auto* own = GetComponent<MeshRenderer>()) shardMaterial = own->SharedMaterial();
    }
    float totalVolume = 0;
    for (const Shard& shard : shards) totalVolume += shard.volume;

    SceneObject* parent = FragmentParent();
    _pieces.clear();
    _fragments.clear();
    for (std::size_t i = 0; i < shards.size(); ++i) {
        Shard& shard = shards[i];
        SceneObject& fragment = GetScene().CreateObject(Object().Name() + " shard " + std::to_string(i), parent);
        // Inactive until the pane breaks: not drawn, not in the physics world, no steps.
        fragment.SetActive(false);
        fragment.SetLayer(Object().Layer());
        fragment.AddComponent<InterpolatedMotion>();
        fragment.AddComponent<MeshHolder>().SetCustomMesh(std::move(shard.mesh));
        fragment.AddComponent<MeshRenderer>().SetSharedMaterial(shardMaterial);
        auto& body = fragment.AddComponent<RigidBody>();
        body.bodyType = BodyType::Kinematic;
        // Shares are taken against the summed shard volumes, so they add up to the pane's mass:
        // with mass 10, a shard holding 0.2 of the total weighs 2.
        body.mass = totalVolume > 0 ? mass * shard.volume / totalVolume : mass;
        fragment.AddComponent<ConvexHullCollider>().points = std::move(shard.corners);
        _pieces.push_back({shard.centre});
        _fragments.emplace_back(&fragment);
    }
}

SceneObject* Fracture::FragmentParent() const {
    if (fragmentParent) return fragmentParent.Get();
    SceneObject* top = Object().Parent();
    if (!top) return nullptr;
    while (top->Parent()) top = top->Parent();
    return top;
}

// The shards are not the pane's children, so its destruction does not reach them. Unbroken ones
// would stay behind as inactive objects unless destroyed here.
void Fracture::OnDestroyed() {
    if (_demolished) return;
    for (const Ref<SceneObject>& fragment : _fragments) {
        if (fragment) fragment->Destroy();
    }
}

// Before the break this only records the flag, which Break reads when choosing the body type.
void Fracture::Activate() {
    if (_activated) return;
    _activated = true;
    if (!_demolished) return;
    for (const Ref<SceneObject>& fragment : _fragments) {
        if (!fragment) continue;
        if (auto* body = fragment->GetComponent<RigidBody>()) body->SetKinematic(false);
    }
}

void Fracture::Demolish() { Break(std::nullopt); }

void Fracture::Demolish(glm::vec3 point, float impulse) { Break(std::make_pair(point, impulse)); }

void Fracture::Break(std::optional<std::pair<glm::vec3, float>> push) {
    if (_demolished) return;
    _demolished = true;

    // The pane gives way to its shards; a trigger on it is the gameplay's and stays.
    if (auto* renderer = GetComponent<MeshRenderer>()) renderer->SetEnabled(false);
    for (Collider* collider : Object().GetComponents<Collider>()) {
        if (!collider->isTrigger) collider->SetEnabled(false);
    }

    // Placed from the pane as it is now: it may have moved since the level was built.
    const glm::vec3 panePosition = Object().WorldPosition();
    const glm::quat paneRotation = Object().WorldRotation();
    for (std::size_t i = 0; i < _fragments.size(); ++i) {
        SceneObject* fragment = _fragments[i].Get();
        if (!fragment) continue;
        const SceneObject* parent = fragment->Parent();
        // The centre already includes scale, so only rotation and position are applied: a pane at
        // (5, 0, 0) turned 90 degrees about y puts a centre of (1, 0, 0) at (5, 0, -1).
        fragment->SetWorldPosition(panePosition + paneRotation * _pieces[i].centre);
        fragment->SetWorldRotation(paneRotation);
        // Under a parent of scale 2 the local scale becomes 0.5, leaving the shard at world scale
        // 1.
        fragment->SetLocalScale(parent ? glm::vec3(1) / parent->LossyScale() : glm::vec3(1));
        if (auto* body = fragment->GetComponent<RigidBody>()) body->bodyType =
            _activated ? BodyType::Dynamic : BodyType::Kinematic;
        fragment->SetActive(true);
    }
    // Runs once all shards are placed and active, and before the impulses below.
    PhysicsWorld::Of(GetScene()).Sync();

    // Kinematic bodies do not respond to impulses, so a push without activation is dropped, not
    // kept for a later Activate.
    if (!push || !_activated) return;
    const auto [point, impulse] = *push;
    for (const Ref<SceneObject>& fragment : _fragments) {
        if (!fragment) continue;
        auto* body = fragment->GetComponent<RigidBody>();
        const glm::vec3 away = fragment->WorldPosition() - point;
        const float length = glm::length(away);
        // A shard centred on the point has no direction away from it; up is used instead of
        // dividing by zero. The impulse is equal for all, so light shards fly faster: 4 N·s gives
        // 2 kg a change of 2 m/s, but 0.5 kg one of 8 m/s.
        const glm::vec3 direction = length > 1e-6f ? away / length : glm::vec3(0, 1, 0);
        if (body) body->AddForce(direction * impulse, ForceMode::Impulse);
    }
}

}  // namespace oob
