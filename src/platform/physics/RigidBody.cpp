/*
 * Carries a component's physics calls over to the Bullet body that the PhysicsWorld keeps for it.
 * Registration follows the component's life, and type or settings changes are handed to
 * PhysicsWorldImpl. While there is no Bullet body, velocities read as zero and the pose comes from
 * the scene object. Velocity, force and torque calls change only a dynamic body in the world, and
 * each wakes it.
 */
#include "platform/physics/RigidBody.h"

#include <algorithm>
#include <btBulletDynamicsCommon.h>

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/StateHash.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PhysicsWorldImpl.h"

namespace oob {

RigidBody::RigidBody(SceneObject& object) : Component(object), _serial(NextPhysicsSerial()) {}
RigidBody::~RigidBody() = default;

void RigidBody::OnCreated() {
    _world = &PhysicsWorld::Of(GetScene());
    _world->Add(*this);
}

void RigidBody::OnDestroyed() {
    if (_world) _world->Remove(*this);
    _world = nullptr;
}

// The new type is stored before the world is told. Without a world only the field changes.
void RigidBody::SetKinematic(bool kinematic) {
    if (bodyType == BodyType::Static) return;
    const BodyType wanted = kinematic ? BodyType::Kinematic : BodyType::Dynamic;
    if (wanted == bodyType) return;
    bodyType = wanted;
    if (_world) _world->_impl->ChangeBodyType(*this);
}

void RigidBody::ApplySettings() {
    if (_world) _world->_impl->RefreshBody(*this);
}

glm::vec3 RigidBody::Velocity() const { return _rb ? ToGlm(_rb->getLinearVelocity()) : glm::vec3(0); }

void RigidBody::SetVelocity(glm::vec3 velocity) {
    if (!_rb || bodyType != BodyType::Dynamic) return;
    // The factor multiplies axis by axis, because Bullet's setter takes the velocity as given: an
    // axis with factor 0 ends at 0.
    _rb->setLinearVelocity(ToBt(velocity) * _rb->getLinearFactor());
    // Bullet does not move a sleeping body, so without this the new velocity would not show.
    _rb->activate(true);
}

glm::vec3 RigidBody::AngularVelocity() const { return _rb ? ToGlm(_rb->getAngularVelocity()) : glm::vec3(0); }

void RigidBody::SetAngularVelocity(glm::vec3 velocity) {
    if (!_rb || bodyType != BodyType::Dynamic) return;
    _rb->setAngularVelocity(ToBt(velocity) * _rb->getAngularFactor());
    _rb->activate(true);
}

void RigidBody::AddForce(glm::vec3 force, ForceMode mode) {
    if (!_rb || bodyType != BodyType::Dynamic) return;
    const btVector3 f = ToBt(force);
    switch (mode) {
        case ForceMode::Force: _rb->applyCentralForce(f); break;
        case ForceMode::Impulse: _rb->applyCentralImpulse(f); break;
        case ForceMode::VelocityChange:
            _rb->setLinearVelocity(_rb->getLinearVelocity() + f * _rb->getLinearFactor());
            break;
        // Bullet divides a force by the mass, so multiplying first cancels it: 3 m/s² on a mass of
        // 2 is applied as 6 N.
        case ForceMode::Acceleration: _rb->applyCentralForce(f * mass); break;
    }
    _rb->activate(true);
}

void RigidBody::AddTorque(glm::vec3 torque, ForceMode mode) {
    if (!_rb || bodyType != BodyType::Dynamic) return;
    const btVector3 t = ToBt(torque);
    switch (mode) {
        case ForceMode::Force: _rb->applyTorque(t); break;
        case ForceMode::Impulse: _rb->applyTorqueImpulse(t); break;
        case ForceMode::VelocityChange:
            _rb->setAngularVelocity(_rb->getAngularVelocity() + t * _rb->getAngularFactor());
            break;
        // Inverting the inverse inertia gives the world-space inertia tensor, which turns an
        // angular acceleration into the torque that produces it.
        case ForceMode::Acceleration: _rb->applyTorque(_rb->getInvInertiaTensorWorld().inverse() * t); break;
    }
    _rb->activate(true);
}

void RigidBody::AddExplosionForce(float strength, glm::vec3 centre, float radius, float upwardsModifier,
                                  ForceMode mode) {
    if (!_rb || bodyType != BodyType::Dynamic) return;
    btVector3 low, high;
    _rb->getAabb(low, high);
    // Clamping gives the box point nearest the centre; a centre inside the box is its own nearest
    // point, so the distance is 0 and the strength full.
    const glm::vec3 nearest = glm::clamp(centre, ToGlm(low), ToGlm(high));
    const float distance = glm::length(nearest - centre);
    float magnitude = strength;
    if (radius > 0) {
        if (distance > radius) return;
        // Linear falloff: strength 100, radius 4 and distance 1 give 75. At exactly the radius the
        // magnitude is 0, yet AddForce still wakes the body.
        magnitude = strength * (1 - distance / radius);
    }
    const glm::vec3 origin = ToGlm(_rb->getWorldTransform().getOrigin());
    // The modifier lowers only the point the push comes from, not the distance used above. With
    // the centre at height 0, a modifier of 2 and the body 3 aside at height 1, away is 3 across
    // and 3 up.
    const glm::vec3 away = origin - (centre - upwardsModifier * glm::vec3(0, 1, 0));
    const float length = glm::length(away);
    const glm::vec3 direction = length > 1e-6f ? away / length : glm::vec3(0, 1, 0);
    AddForce(magnitude * direction, mode);
}

glm::vec3 RigidBody::Position() const {
    return _rb ? ToGlm(_rb->getWorldTransform().getOrigin()) : Object().WorldPosition();
}

glm::quat RigidBody::Rotation() const {
    return _rb ? ToGlm(_rb->getWorldTransform().getRotation()) : Object().WorldRotation();
}

void RigidBody::Teleport(glm::vec3 position, glm::quat rotation) {
    Object().SetWorldPosition(position);
    Object().SetWorldRotation(rotation);
    if (!_rb) return;
    const btTransform t = ToBt(position, rotation);
    _rb->setWorldTransform(t);
    // Bullet works out the pose it gives the motion state from this transform, so a stale one
    // would bring the old place back.
    _rb->setInterpolationWorldTransform(t);
    if (auto* motion = _rb->getMotionState()) motion->setWorldTransform(t);
    // Refreshes the broadphase box at once, so that queries made before the next step find the
    // body at its new place.
    _world->_impl->World().updateSingleAabb(_rb);
}

bool RigidBody::IsSleeping() const { return _rb && !_rb->isActive(); }

void RigidBody::WakeUp() {
    if (_rb) _rb->activate(true);
}

bool RigidBody::IsInWorld() const { return _rb != nullptr; }

// The presence flag goes in first, so a body outside the world still adds to the hash.
void RigidBody::HashState(StateHash& hash) const {
    hash.Add(_rb != nullptr);
    if (!_rb) return;
    const btTransform& pose = _rb->getWorldTransform();
    hash.Add(static_cast<int>(bodyType));
    hash.Add(_rb->getActivationState());
    hash.Add(ToGlm(pose.getOrigin()));
    hash.Add(ToGlm(pose.getRotation()));
    hash.Add(ToGlm(_rb->getLinearVelocity()));
    hash.Add(ToGlm(_rb->getAngularVelocity()));
}

}  // namespace oob
