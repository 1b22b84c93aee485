/*
 * Fronts a scene's Bullet simulation: callers see only this class, while the collision objects,
 * syncing and contact handling sit behind `_impl`. Colliders, bodies and joints register through
 * Add and Remove, and the scene's fixed step then drives Step. Queries run between steps against
 * the same Bullet world, calling Prepare on it before they cast.
 */
#include "platform/physics/PhysicsWorld.h"

#include <bit>
#include <cmath>

#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/PhysicsWorldImpl.h"

namespace oob {
// The lookup comes first so that the step system is added once, together with the world; a second
// registration would simulate twice per fixed step.
PhysicsWorld& PhysicsWorld::Of(Scene& scene) {
    if (PhysicsWorld* world = scene.FindService<PhysicsWorld>()) return *world;
    PhysicsWorld& world = scene.AddService(std::make_unique<PhysicsWorld>(scene, PhysicsSettings::Project()));
    scene.AddFixedStepSystem([&world] { world.Step(); });
    return world;
}

PhysicsWorld* PhysicsWorld::Find(const Scene& scene) { return scene.FindService<PhysicsWorld>(); }

void PhysicsWorld::Reset(Scene& scene) {
    if (PhysicsWorld* world = Find(scene)) world->_impl->Rebuild();
}

// `_impl` is given the member copy of the settings, not the parameter. `_settings` is declared
// before `_impl`, so it is built first and destroyed last.
PhysicsWorld::PhysicsWorld(Scene& scene, const PhysicsSettings& settings)
    : _scene(scene), _settings(settings), _impl(std::make_unique<PhysicsWorldImpl>(*this, _settings)) {}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::Add(Collider& collider) { _impl->Add(collider); }
void PhysicsWorld::Remove(Collider& collider) { _impl->Remove(collider); }
void PhysicsWorld::Add(RigidBody& body) { _impl->Add(body); }
void PhysicsWorld::Remove(RigidBody& body) { _impl->Remove(body); }
void PhysicsWorld::Add(Joint& joint) { _impl->Add(joint); }
void PhysicsWorld::Remove(Joint& joint) { _impl->Remove(joint); }

void PhysicsWorld::Sync() { _impl->SyncAll(); }

void PhysicsWorld::Step() {
    _impl->SyncAll();
    _impl->Simulate(static_cast<float>(Time::kFixedStep));
    _impl->WriteBack();
    // Counted after the poses are written but before dispatch, so a contact callback sees the
    // moved objects and a StepCount that includes this step.
    ++_steps;
    _impl->CollectAndDispatch();
}


std::optional<RaycastHit> PhysicsWorld::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                                LayerMask mask, QueryTriggers triggers) {
    const float length = glm::length(direction);
    // Written as negated comparisons so that NaN is turned away along with zero and negative
    // values.
    if (!(length > 0) || !(maxDistance > 0)) return std::nullopt;
    _impl->Prepare();
    // Clamped before the end point is computed, so an infinite distance still gives a finite ray.
    // Direction (0, 0, 2) with a distance of 10 under the cap ends at origin + (0, 0, 10).
    maxDistance = std::min(maxDistance, kLongestQuery);
    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(origin + direction / length * maxDistance);
    // The bit cast keeps all 32 layer bits; kAllLayers becomes -1.
    RayCallback callback(from, to, std::bit_cast<int>(mask), HitsTriggers(_settings, triggers));
    _impl->World().rayTest(from, to, callback);
    return _impl->HitOf(callback, maxDistance);
}

std::optional<RaycastHit> PhysicsWorld::SphereCast(glm::vec3 origin, float radius, glm::vec3 direction,
                                                   float maxDistance, LayerMask mask, QueryTriggers triggers) {
    const float length = glm::length(direction);
    if (!(length > 0) || !(maxDistance > 0) || !(radius > 0)) return std::nullopt;
    _impl->Prepare();
    maxDistance = std::min(maxDistance, kLongestQuery);
    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(origin + direction / length * maxDistance);
    btSphereShape sphere(radius);
    SweepCallback callback(from, to, std::bit_cast<int>(mask), HitsTriggers(_settings, triggers));
    // The same identity rotation at both ends makes the sweep a pure translation.
    const btQuaternion none(0, 0, 0, 1);
    _impl->World().convexSweepTest(&sphere, btTransform(none, from), btTransform(none, to), callback);
    return _impl->HitOf(callback, maxDistance);
}

std::uint64_t PhysicsWorld::PoseHash() const { return _impl->PoseHash(); }

int PhysicsWorld::CollisionObjectCount() const { return _impl->World().getNumCollisionObjects(); }

}  // namespace oob
