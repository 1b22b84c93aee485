// A body the physics world moves (Dynamic), that follows its object (Kinematic: moved by code or
// tweens, read each step before the world steps), or that never moves (Static). The colliders on
// its object and below it (up to the next RigidBody) are its shape. A dynamic body writes its pose
// to its object after every step; draw it with InterpolatedMotion.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/content/FieldOptions.h"
#include "platform/core/Component.h"

class btRigidBody;

namespace oob {

class PhysicsWorld;

enum class BodyType { Dynamic = 0, Kinematic = 1, Static = 2 };

// How AddForce reads its vector: Force (N, spread over the next step, mass matters), Impulse (N·s,
// at once, mass matters), VelocityChange (m/s, at once, mass ignored), Acceleration (m/s², over the
// next step, mass ignored).
enum class ForceMode { Force = 0, Impulse = 1, VelocityChange = 2, Acceleration = 3 };

class RigidBody : public Component {
public:
    explicit RigidBody(SceneObject& object);
    ~RigidBody() override;

    BodyType bodyType = BodyType::Dynamic;
    float mass = 1;
    float linearDamping = 0;
    float angularDamping = 0.05f;
    bool useGravity = true;
    float friction = 0.5f;
    float restitution = 0;
    // Frozen axes (world axes) keep their velocity at 0 under forces and contacts.
    bool freezePositionX = false;
    bool freezePositionY = false;
    bool freezePositionZ = false;
    bool freezeRotationX = false;
    bool freezeRotationY = false;
    bool freezeRotationZ = false;

    template <class F>
    static void Describe(F& f) {
        f.Field("bodyType", &RigidBody::bodyType);
        f.Field("mass", &RigidBody::mass, Range{0.0001});
        f.Field("linearDamping", &RigidBody::linearDamping, Range{0, 1});
        f.Field("angularDamping", &RigidBody::angularDamping, Range{0, 1});
        f.Field("useGravity", &RigidBody::useGravity);
        f.Field("friction", &RigidBody::friction, Range{0});
        f.Field("restitution", &RigidBody::restitution, Range{0, 1});
        f.Field("freezePositionX", &RigidBody::freezePositionX);
        f.Field("freezePositionY", &RigidBody::freezePositionY);
        f.Field("freezePositionZ", &RigidBody::freezePositionZ);
        f.Field("freezeRotationX", &RigidBody::freezeRotationX);
        f.Field("freezeRotationY", &RigidBody::freezeRotationY);
        f.Field("freezeRotationZ", &RigidBody::freezeRotationZ);
    }

    void OnCreated() override;
    void OnDestroyed() override;
    // Whether it is in the world, and there its type, activation, pose and velocities as Bullet holds them.
    void HashState(StateHash& hash) const override;

    bool IsKinematic() const { return bodyType == BodyType::Kinematic; }
    // Kinematic <-> Dynamic at once. A body made dynamic starts where its object is now (code may
    // have placed it since the last step) with the velocity it had as a kinematic body (set it to
    // zero if that is wanted); one made kinematic stops. Static stays static.
    void SetKinematic(bool kinematic);
    // Re-reads mass, damping, gravity, friction and the freeze flags after code changed them.
    void ApplySettings();

    // World-space velocity of a dynamic body; a kinematic body reports the speed it was moved at
    // in the last step; 0 for a body not in the world. Setting it on a kinematic body does nothing.
    glm::vec3 Velocity() const;
    void SetVelocity(glm::vec3 velocity);
    glm::vec3 AngularVelocity() const;  // radians per second, world axes
    void SetAngularVelocity(glm::vec3 velocity);

    // Only dynamic bodies in the world take forces; the rest ignore them. Forces act at the centre
    // of mass (the object's origin), so they never spin the body.
    void AddForce(glm::vec3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(glm::vec3 torque, ForceMode mode = ForceMode::Force);

    // The explosion law. Let p be the body's origin and d the distance from `centre` to the nearest
    // point of the body's world bounding box (0 when the centre is inside it). With radius > 0 a body
    // with d > radius gets nothing, and the magnitude is strength × (1 − d / radius); with radius ≤ 0
    // it is strength at any distance. The direction is from (centre − upwardsModifier × up) to p,
    // normalised (straight up when the two coincide), so a positive modifier lifts the push. The
    // result is applied at p as AddForce(magnitude × direction, mode).
    void AddExplosionForce(float strength, glm::vec3 centre, float radius, float upwardsModifier = 0,
                           ForceMode mode = ForceMode::Force);

    // The pose the physics world holds (world space, no scale): after a step that of the last step.
    glm::vec3 Position() const;
    glm::quat Rotation() const;
    // Puts a body somewhere at once (its object too), keeping velocities.
    void Teleport(glm::vec3 position, glm::quat rotation);

    bool IsSleeping() const;
    void WakeUp();
    bool IsInWorld() const;

private:
    friend class PhysicsWorld;
    friend class PhysicsWorldImpl;
    std::uint64_t _serial;
    btRigidBody* _rb = nullptr;          // set by the world while the body is in it
    PhysicsWorld* _world = nullptr;      // the world it registered with
};

}  // namespace oob
