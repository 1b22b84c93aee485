/*
 * Registers a joint with its scene's PhysicsWorld and turns its anchor and axis into a frame for
 * each body. CaptureFrames stores that pair once and Frames hands it back, so a constraint built
 * from it later keeps the first rest pose.
 */
#include "platform/physics/Joint.h"

#include <btBulletDynamicsCommon.h>
#include <cmath>

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PhysicsWorldImpl.h"
#include "platform/physics/RigidBody.h"

namespace oob {

Joint::Joint(SceneObject& object) : Component(object), _serial(NextPhysicsSerial()) {}
Joint::~Joint() = default;

void Joint::OnCreated() {
    _world = &PhysicsWorld::Of(GetScene());
    _world->Add(*this);
}

void Joint::OnDestroyed() {
    if (_world) _world->Remove(*this);
    _world = nullptr;
}

RigidBody* Joint::Body() const { return GetComponentInParent<RigidBody>(); }

bool Joint::IsInWorld() const { return _world && _world->_impl->HasConstraint(*this); }

void Joint::CaptureFrames(const btTransform& bodyA, const btTransform* bodyB) {
    if (_hasFrames) return;
    const SceneObject& object = Object();
    glm::vec3 x = object.TransformDirection(axis);
    if (glm::length(x) < 1e-6f) x = object.TransformDirection({1, 0, 0});
    x = glm::normalize(x);
    glm::vec3 y = object.TransformDirection(FrameUpHint());
    // Takes out the part of the hint along x: with x = (1, 0, 0), a hint of (0.6, 0.8, 0) becomes
    // (0, 0.8, 0), then unit length below.
    y -= x * glm::dot(x, y);
    if (glm::length(y) < 1e-4f) {
        // The hint lies along the axis: any square direction will do.
        y = std::abs(x.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
        // The fallback is never close to parallel with x, so what remains is long enough to
        // normalise.
        y -= x * glm::dot(x, y);
    }
    y = glm::normalize(y);
    const glm::vec3 z = glm::cross(x, y);
    // The constructor takes rows, so the axes end up as columns, x first, as HingeJoint reads
    // them.
    const btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
    const btTransform world(basis, ToBt(object.TransformPoint(anchor)));
    // The same world frame seen from the body: an unrotated body at (0, 5, 0) with the anchor at
    // (0, 7, 0) stores (0, 2, 0).
    const btTransform frameA = bodyA.inverse() * world;
    const btTransform frameB = bodyB ? bodyB->inverse() * world : world;
    const btTransform* frames[2] = {&frameA, &frameB};
    for (int i = 0; i < 2; ++i) {
        const btVector3 p = frames[i]->getOrigin();
        const btQuaternion q = frames[i]->getRotation();
        // Frame A fills slots 0 to 6 and frame B 7 to 13; Frames must read the same layout.
        float* out = _frames + 7 * i;
        out[0] = p.x(), out[1] = p.y(), out[2] = p.z();
        out[3] = q.x(), out[4] = q.y(), out[5] = q.z(), out[6] = q.w();
    }
    _hasFrames = true;
    _framesToBody = bodyB != nullptr;
}

// Needs CaptureFrames first: until then the array is all zeros, which is no rotation.
void Joint::Frames(btTransform& frameA, btTransform& frameB) const {
    btTransform* frames[2] = {&frameA, &frameB};
    for (int i = 0; i < 2; ++i) {
        const float* in = _frames + 7 * i;
        *frames[i] = btTransform(btQuaternion(in[3], in[4], in[5], in[6]), btVector3(in[0], in[1], in[2]));
    }
}

}  // namespace oob
