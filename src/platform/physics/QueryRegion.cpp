#include "platform/physics/QueryRegion.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <LinearMath/btAabbUtil2.h>
#include <LinearMath/btTransformUtil.h>

#include <bit>
#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include "platform/physics/BulletMath.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PhysicsWorldImpl.h"

namespace oob {
namespace {

// A ray's cull may let through a leaf it misses by a rounding; the box must hold such leaves too.
constexpr float kRoom = 0.05f;

// Leaves met by a box. Bullet's box walk and its ray walk both keep a stack with the second child on
// top, so the leaves come in the order a ray meets them.
struct Gather : btDbvt::ICollide {
    explicit Gather(std::vector<const btDbvtNode*>& out) : leaves(out) {}
    void Process(const btDbvtNode* leaf) override { leaves.push_back(leaf); }
    std::vector<const btDbvtNode*>& leaves;
};

// The cull of a lone ray or sweep, worked out as btCollisionWorld::rayTest and convexSweepTest work it
// out, so that the same leaves pass: a leaf's box grown by the swept shape's box (none for a ray).
struct RayCull {
    RayCull(const btVector3& from, const btVector3& to, const btVector3& shapeMin = btVector3(0, 0, 0),
            const btVector3& shapeMax = btVector3(0, 0, 0))
        : from(from), shapeMin(shapeMin), shapeMax(shapeMax) {
        const btVector3 travel = to - from;
        const btVector3 direction = travel.normalized();
        for (int i = 0; i < 3; ++i) {
            inverse[i] = direction[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / direction[i];
            signs[i] = inverse[i] < 0;
        }
        lambdaMax = direction.dot(travel);
    }
    bool Passes(const btDbvtNode& leaf) const {
        const btVector3 bounds[2] = {leaf.volume.Mins() - shapeMax, leaf.volume.Maxs() - shapeMin};
        btScalar tmin = 1;
        return btRayAabb2(from, inverse, signs, bounds, tmin, 0, lambdaMax);
    }
    btVector3 from, shapeMin, shapeMax;
    btVector3 inverse;
    unsigned int signs[3];
    btScalar lambdaMax;
};

// Tries each leaf the cull lets through on `test`, as btCollisionWorld's ray and sweep callbacks do
// with each leaf their walk lets through.
template <class Callback, class Test>
void Walk(const std::vector<const btDbvtNode*>& candidates, const RayCull& cull, int layers, Callback& callback,
          Test&& test) {
    for (const btDbvtNode* leaf : candidates) {
        const auto* proxy = static_cast<btBroadphaseProxy*>(leaf->data);
        // A layer outside the mask is refused below anyway; it is the cheapest test, so it goes first.
        if ((proxy->m_collisionFilterGroup & layers) == 0 || !cull.Passes(*leaf)) continue;
        if (callback.m_closestHitFraction == 0) break;
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!callback.needsCollision(object->getBroadphaseHandle())) continue;
        test(object);
    }
}

}  // namespace

QueryRegion::QueryRegion(PhysicsWorld& world, glm::vec3 min, glm::vec3 max)
    : _world(world), _min(min), _max(max), _step(world.StepCount()) {
    PhysicsWorldImpl& impl = *world._impl;
    impl.Prepare();
    // Both sets of trees, the moving one first, as btDbvtBroadphase::rayTest walks them.
    auto& broadphase = static_cast<btDbvtBroadphase&>(*impl.World().getBroadphase());
    const btDbvtVolume volume = btDbvtVolume::FromMM(ToBt(min), ToBt(max));
    Gather gather(_candidates);
    for (btDbvt& set : broadphase.m_sets) set.collideTV(set.m_root, volume, gather);
}

std::optional<RaycastHit> QueryRegion::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, LayerMask mask,
                                               QueryTriggers triggers) const {
    const float length = glm::length(direction);
    if (!(length > 0) || !(maxDistance > 0)) return std::nullopt;
    PhysicsWorldImpl& impl = *_world._impl;
    maxDistance = std::min(maxDistance, kLongestQuery);
    const glm::vec3 end = origin + direction / length * maxDistance;
    // A leaf that the ray's cull lets through meets the ray, so it lies in a box holding the ray.
    const bool inside = glm::all(glm::lessThanEqual(_min, glm::min(origin, end) - kRoom)) &&
                        glm::all(glm::lessThanEqual(glm::max(origin, end) + kRoom, _max));
    if (!inside || impl.Pending() || _world.StepCount() != _step)
        return _world.Raycast(origin, direction, maxDistance, mask, triggers);
    const btVector3 from = ToBt(origin), to = ToBt(end);
    RayCallback callback(from, to, std::bit_cast<int>(mask), HitsTriggers(_world.Settings(), triggers));
    const RayCull cull(from, to);
    btTransform fromTransform, toTransform;
    fromTransform.setIdentity();
    fromTransform.setOrigin(from);
    toTransform.setIdentity();
    toTransform.setOrigin(to);
    Walk(_candidates, cull, std::bit_cast<int>(mask), callback, [&](btCollisionObject* object) {
        btCollisionWorld::rayTestSingle(fromTransform, toTransform, object, object->getCollisionShape(),
                                        object->getWorldTransform(), callback);
    });
    return impl.HitOf(callback, maxDistance);
}

std::optional<RaycastHit> QueryRegion::SphereCast(glm::vec3 origin, float radius, glm::vec3 direction, float maxDistance,
                                                  LayerMask mask, QueryTriggers triggers) const {
    const float length = glm::length(direction);
    if (!(length > 0) || !(maxDistance > 0) || !(radius > 0)) return std::nullopt;
    PhysicsWorldImpl& impl = *_world._impl;
    maxDistance = std::min(maxDistance, kLongestQuery);
    const glm::vec3 end = origin + direction / length * maxDistance;
    const btVector3 from = ToBt(origin), to = ToBt(end);
    btSphereShape sphere(radius);
    const btQuaternion none(0, 0, 0, 1);
    const btTransform fromTransform(none, from), toTransform(none, to);
    // The sphere's box over the sweep, as convexSweepTest works it out.
    btVector3 shapeMin, shapeMax;
    {
        btVector3 linear, angular;
        btTransformUtil::calculateVelocity(fromTransform, toTransform, 1.0f, linear, angular);
        btTransform rotation;
        rotation.setIdentity();
        rotation.setRotation(fromTransform.getRotation());
        sphere.calculateTemporalAabb(rotation, btVector3(0, 0, 0), angular, 1.0f, shapeMin, shapeMax);
    }
    const bool inside = glm::all(glm::lessThanEqual(_min, glm::min(origin, end) + ToGlm(shapeMin) - kRoom)) &&
                        glm::all(glm::lessThanEqual(glm::max(origin, end) + ToGlm(shapeMax) + kRoom, _max));
    if (!inside || impl.Pending() || _world.StepCount() != _step)
        return _world.SphereCast(origin, radius, direction, maxDistance, mask, triggers);
    SweepCallback callback(from, to, std::bit_cast<int>(mask), HitsTriggers(_world.Settings(), triggers));
    const RayCull cull(from, to, shapeMin, shapeMax);
    Walk(_candidates, cull, std::bit_cast<int>(mask), callback, [&](btCollisionObject* object) {
        btCollisionWorld::objectQuerySingle(&sphere, fromTransform, toTransform, object, object->getCollisionShape(),
                                            object->getWorldTransform(), callback, 0);
    });
    return impl.HitOf(callback, maxDistance);
}

}  // namespace oob
