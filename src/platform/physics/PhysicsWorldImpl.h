// The Bullet side of a PhysicsWorld: the Bullet world and what each collider, body and joint holds
// in it. Private to the physics folder; PhysicsWorld and the components reach Bullet only through it.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/physics/PhysicsWorld.h"

namespace oob {

class SceneObject;
struct BodyState;

struct ColliderState {
    Collider* collider = nullptr;
    BodyState* body = nullptr;  // the body it is a part or a trigger of; null when static
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;  // own object: static colliders and triggers
    bool inWorld = false;
    bool refresh = false;  // leave and join again at the next sync (Collider::Refresh)
};

struct BodyState {
    RigidBody* body = nullptr;
    std::unique_ptr<btDefaultMotionState> motion;
    std::unique_ptr<btRigidBody> rb;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<ColliderState*> parts;  // solid colliders, in creation order: the compound's children
    std::vector<ColliderState*> members;  // every collider whose body this is (parts and triggers), any order
    bool inWorld = false;
    bool dirty = true;  // parts or settings changed: rebuild before the next query or step
    // Velocities as the step began: a contact's relative velocity is that of the approach.
    btVector3 stepLinear{0, 0, 0};
    btVector3 stepAngular{0, 0, 0};
};

struct JointState {
    Joint* joint = nullptr;
    std::unique_ptr<btTypedConstraint> constraint;
    BodyState* a = nullptr;
    BodyState* b = nullptr;
};

// A touching pair, keyed by the two colliders' serials (lower first).
using PairKey = std::pair<std::uint64_t, std::uint64_t>;
struct PairTouch {
    bool trigger = false;
    glm::vec3 point{0};
    glm::vec3 normal{0};            // towards the lower-serial collider
    glm::vec3 relativeVelocity{0};  // lower-serial side's velocity minus the other's
};

// Queries (rays, sweeps, QueryRegion) stop at colliders on a masked layer, and at triggers only when asked.
constexpr float kLongestQuery = 1e6f;
bool QueryPasses(const btBroadphaseProxy* proxy, int mask, bool hitTriggers);
bool HitsTriggers(const PhysicsSettings& settings, QueryTriggers triggers);

struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const btVector3& from, const btVector3& to, int mask, bool hitTriggers)
        : ClosestRayResultCallback(from, to), hitTriggers(hitTriggers) {
        m_collisionFilterGroup = -1;
        m_collisionFilterMask = mask;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return QueryPasses(proxy, m_collisionFilterMask, hitTriggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        childIndex = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
    }
    bool hitTriggers;
    int childIndex = -1;
};

struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    SweepCallback(const btVector3& from, const btVector3& to, int mask, bool hitTriggers)
        : ClosestConvexResultCallback(from, to), hitTriggers(hitTriggers) {
        m_collisionFilterGroup = -1;
        m_collisionFilterMask = mask;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return QueryPasses(proxy, m_collisionFilterMask, hitTriggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
        // What the sphere already overlaps at the start is not in its way.
        if (result.m_hitFraction <= 0) return m_closestHitFraction;
        childIndex = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
    }
    bool hitTriggers;
    int childIndex = -1;
};

class PhysicsWorldImpl {
public:
    PhysicsWorldImpl(PhysicsWorld& owner, const PhysicsSettings& settings);
    ~PhysicsWorldImpl();

    // Registration by the components' creation and destroyed steps.
    void Add(Collider& collider);
    void Remove(Collider& collider);
    void Add(RigidBody& body);
    void Remove(RigidBody& body);
    void Add(Joint& joint);
    void Remove(Joint& joint);

    // Joins and leaves that are due (new or refreshed colliders, rebuilt bodies); cheap when none are.
    void Prepare();
    // Everything the step needs first: enabled and active flags, kinematic and trigger placement.
    void SyncAll();
    void Simulate(float dt);
    void WriteBack();
    void CollectAndDispatch();
    void Rebuild();  // a fresh Bullet world holding what is registered

    BodyState* FindBody(const RigidBody& body);
    ColliderState* FindCollider(const Collider& collider);
    // Leave the world now and come back as the fields say at the next sync.
    void RefreshCollider(Collider& collider);
    void RefreshBody(RigidBody& body);
    void ChangeBodyType(RigidBody& body);
    bool HasConstraint(const Joint& joint) const;

    // The collider that a collision object (and a compound child index) stands for.
    ColliderState* ColliderOf(const btCollisionObject* object, int childIndex) const;
    // What a finished ray query found, as gameplay reads it.
    std::optional<RaycastHit> HitOf(const RayCallback& callback, float maxDistance) const;
    std::optional<RaycastHit> HitOf(const SweepCallback& callback, float maxDistance) const;
    // A pair of two bodies that code moves or that stand still, neither of them a trigger, whose touch
    // no component on either side hears (Component::HearsCollisionWith): a moving barrier block on
    // the road slabs, say. Such a touch pushes nothing (no side is dynamic) and reports nothing that
    // anyone acts on, so the step leaves its narrowphase out, and the pair counts as touching or not
    // just as it did when it was last looked at while their boxes overlap, so that no Begin comes from
    // the gap; a pair whose boxes part is apart. A body that turns dynamic has its touches looked at
    // afresh (RefreshTouches): a ragdoll part whose hook hears the road once the ragdoll is on must not
    // hear a touch begun while it rode along unheard.
    bool Unheard(const btCollisionObject* a, const btCollisionObject* b) const;
    // Joins, leaves or rebuilds wait for the next Prepare.
    bool Pending() const { return _pending; }

    btDiscreteDynamicsWorld& World() { return *_world; }
    const PhysicsSettings& Settings() const { return _settings; }
    std::uint64_t PoseHash() const;

private:
    void MakeWorld();
    void DestroyWorld();
    bool WantsInWorld(const Collider& collider) const;
    void Join(ColliderState& state);
    void Leave(ColliderState& state);
    void RebuildBody(BodyState& state);
    void RemoveBodyFromWorld(BodyState& state);
    void RemoveConstraintsOf(const BodyState* state);
    void SyncJoints();
    void PlaceTrigger(ColliderState& state);
    void ApplyBodySettings(BodyState& state);
    int GroupOf(const SceneObject& object) const;
    void ForgetPairsOf(std::uint64_t serial);
    // Sets a collider's body and keeps the bodies' member lists with it, so that a body finds its
    // colliders without a walk over every collider of the level.
    static void SetBody(ColliderState& collider, BodyState* body);
    void RefreshTouches(BodyState& state);
    // The pair a contact point joins, lower serial first (aFirst: a is that one); nothing unless the
    // point lies between two different colliders of ours.
    std::optional<PairKey> KeyOf(const btCollisionObject* a, const btCollisionObject* b, const btManifoldPoint& point,
                                 bool& aFirst) const;
    // Both query callbacks' hits, whose fields Bullet names differently.
    std::optional<RaycastHit> HitOf(const btCollisionObject* object, int childIndex, const btVector3& point,
                                    const btVector3& normal, float fraction, float maxDistance) const;

    PhysicsWorld& _owner;
    const PhysicsSettings& _settings;
    std::unique_ptr<btDefaultCollisionConfiguration> _config;
    std::unique_ptr<btCollisionDispatcher> _dispatcher;
    std::unique_ptr<btBroadphaseInterface> _broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> _solver;
    std::unique_ptr<btDiscreteDynamicsWorld> _world;
    std::unique_ptr<btOverlapFilterCallback> _filter;

    // By serial, so every walk over them runs in creation order.
    std::map<std::uint64_t, std::unique_ptr<ColliderState>> _colliders;
    std::map<std::uint64_t, std::unique_ptr<BodyState>> _bodies;
    std::map<std::uint64_t, std::unique_ptr<JointState>> _joints;
    std::map<PairKey, PairTouch> _touching;
    bool _pending = false;  // something waits for Prepare
    // What a step places from its objects, as of the last full walk over bodies and colliders: kinematic
    // bodies in the world and triggers riding on bodies, in creation order. A step walks everything
    // again when a collider, body or joint came, went or changed, or an enabled flag or an object's
    // activity switched since (Component::Switches).
    std::vector<BodyState*> _kinematic;
    std::vector<ColliderState*> _riders;
    bool _listsStale = true;
    std::uint64_t _seenSwitches = ~std::uint64_t{0};
};

// Serials of creation, shared by colliders, bodies and joints.
std::uint64_t NextPhysicsSerial();

}  // namespace oob
