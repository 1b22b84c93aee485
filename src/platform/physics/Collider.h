// Base of the collider components (box, sphere, capsule, convex hull, triangle mesh). A collider
// belongs to the first RigidBody on its object or its ancestors, else it is static. Registered with
// the scene's PhysicsWorld when created, it takes its place at the next query or step (so components
// that place objects in their creation or first-enabled steps are in time), and is in the world while
// it is enabled and its object active (checked at every step).
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <memory>
#include <string>

#include "platform/content/FieldOptions.h"
#include "platform/core/Component.h"

class btCollisionShape;

namespace oob {

class RigidBody;
class PhysicsWorld;

class Collider : public Component {
public:
    explicit Collider(SceneObject& object);
    ~Collider() override;

    // A trigger reports enter and exit instead of pushing; two triggers never report each other.
    bool isTrigger = false;
    // The shape's centre in the object's local space (scaled with the object).
    glm::vec3 center{0};

    template <class F>
    static void Describe(F& f) {
        f.Field("isTrigger", &Collider::isTrigger);
        f.Field("center", &Collider::center);
        f.Field("enabled", &Collider::_authoredEnabled);
    }

    void OnCreated() override;
    void OnDestroyed() override;

    // The collider's rigid body: the first on its object or an ancestor; null when static.
    RigidBody* AttachedRigidBody() const;
    // The same for a collider handed to OnTriggerEnter/Exit or in a Contact; null for other components.
    static RigidBody* BodyOf(const Component& collider);
    // The layer it collides on: its object's layer name.
    const std::string& LayerName() const;

    // Rebuilds the shape from the fields and the object's scale, and places a static collider
    // where its object is now. Static colliders do not follow their object otherwise: to move one
    // every step, give it a kinematic RigidBody.
    void Refresh();

    // Order of creation, which puts contacts in a stable order.
    std::uint64_t Serial() const { return _serial; }

protected:
    // The shape in the object's local frame without the centre offset, at this object scale.
    virtual std::unique_ptr<btCollisionShape> MakeShape(glm::vec3 scale) const = 0;
    // Concave shapes (the triangle mesh) are only for static and kinematic bodies.
    virtual bool IsConcave() const { return false; }

private:
    friend class PhysicsWorld;
    friend class PhysicsWorldImpl;
    bool _authoredEnabled = true;
    std::uint64_t _serial;
    PhysicsWorld* _world = nullptr;  // the world it registered with
};

}  // namespace oob
