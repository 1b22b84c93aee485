/*
 * Registers a collider with its scene's PhysicsWorld on creation and removes it on destruction.
 * The pointer to that world also marks whether it is registered, while the rigid body is looked up
 * through the ancestors at each call.
 */
#include "platform/physics/Collider.h"

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PhysicsWorldImpl.h"
#include "platform/physics/RigidBody.h"

namespace oob {

Collider::Collider(SceneObject& object) : Component(object), _serial(NextPhysicsSerial()) {}
Collider::~Collider() = default;

void Collider::OnCreated() {
    // Code that switched it off before its creation step keeps it off.
    if (!_authoredEnabled) SetEnabled(false);
    _world = &PhysicsWorld::Of(GetScene());
    _world->Add(*this);
}

void Collider::OnDestroyed() {
    if (_world) _world->Remove(*this);
    _world = nullptr;
}

RigidBody* Collider::AttachedRigidBody() const { return GetComponentInParent<RigidBody>(); }

RigidBody* Collider::BodyOf(const Component& collider) {
    const auto* typed = dynamic_cast<const Collider*>(&collider);
    return typed ? typed->AttachedRigidBody() : nullptr;
}

const std::string& Collider::LayerName() const { return Object().Layer(); }

// Does nothing while unregistered, so ConvexHullCollider::SetPoints called before creation just
// stores its points.
void Collider::Refresh() {
    if (_world) _world->_impl->RefreshCollider(*this);
}

}  // namespace oob
