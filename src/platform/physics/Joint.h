// Base of the joints (hinge, cone-twist): on a RigidBody's object, joining that body to
// `connectedBody` (or to the world when it is empty). The joint's frame is `anchor` and `axis` in the
// object's local space; the connected body's frame is taken from the two bodies' poses when the joint
// first enters the world, so the pose at that moment is the joint's rest pose. A joint whose
// connected body is destroyed leaves the world rather than pinning its body to the world.
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <memory>

#include "platform/content/FieldOptions.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

class btTypedConstraint;
class btRigidBody;
class btTransform;

namespace oob {

class RigidBody;

class PhysicsWorld;

class Joint : public Component {
public:
    explicit Joint(SceneObject& object);
    ~Joint() override;

    Ref<RigidBody> connectedBody;
    glm::vec3 anchor{0};
    glm::vec3 axis{1, 0, 0};
    // The bodies joined do not collide with each other.
    bool disableCollision = true;

    template <class F>
    static void Describe(F& f) {
        f.Field("connectedBody", &Joint::connectedBody);
        f.Field("anchor", &Joint::anchor);
        f.Field("axis", &Joint::axis);
        f.Field("disableCollision", &Joint::disableCollision);
    }

    void OnCreated() override;
    void OnDestroyed() override;

    // The body on this object (or its nearest ancestor's).
    RigidBody* Body() const;
    // In the world now: enabled, both bodies in the world.
    bool IsInWorld() const;

protected:
    // The constraint between a and b (b null: the world) with frames in each body's space; the
    // frames' x axis is the joint axis.
    virtual std::unique_ptr<btTypedConstraint> MakeConstraint(btRigidBody& a, btRigidBody* b,
                                                              const btTransform& frameA,
                                                              const btTransform& frameB) const = 0;

    // The direction the frame's y axis leans to (made square to the axis), in the object's space.
    virtual glm::vec3 FrameUpHint() const { return {0, 1, 0}; }

private:
    // Keeps both frames from the bodies' poses the first time; later calls do nothing.
    void CaptureFrames(const btTransform& bodyA, const btTransform* bodyB);
    void Frames(btTransform& frameA, btTransform& frameB) const;

    friend class PhysicsWorld;
    friend class PhysicsWorldImpl;
    std::uint64_t _serial;
    PhysicsWorld* _world = nullptr;  // the world it registered with
    bool _hasFrames = false;
    bool _framesToBody = false;  // frameB is in a connected body's space, not the world's
    float _frames[14] = {};  // both frames as found when first joined: position and quaternion each
};

}  // namespace oob
