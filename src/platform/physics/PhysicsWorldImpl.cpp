/*
 * Keeps a Bullet dynamics world matching the colliders, bodies and joints registered with it.
 * Registration creates a state record and raises a pending flag; Prepare later turns the records
 * into Bullet objects, colliders first, then bodies, then joints, since each stage uses what the
 * one before it left. A solid collider on a body becomes a child of that body's compound shape,
 * while triggers and colliders without a body get a collision object of their own. For a step,
 * SyncAll brings flags and kinematic poses over from the scene, Simulate advances Bullet, and
 * WriteBack copies dynamic poses to the scene objects. Bullet holds raw pointers to shapes, bodies
 * and state records that live here, so removal from the world has to come before destruction.
 */
#include "platform/physics/PhysicsWorldImpl.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/StateHash.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/RigidBody.h"

namespace oob {
namespace {

// The user index says which type the user pointer is cast back to, ColliderState for this one and
// BodyState for the next, so an object's index and pointer must be set together.
constexpr int kOwnObject = 1;  // user index of a collider's own collision object
constexpr int kBodyObject = 2;  // user index of a body's rigid body
constexpr float kBroadphasePrediction = 4;  // half-extents a moving box is stretched ahead by
constexpr int kManifoldPool = 256;  // contact manifolds kept in the pool before the heap serves them
constexpr int kAlgorithmPool = 512;  // pair algorithms likewise

// Broadphase pairs: the layer table, and none that could never report anything.
class PairFilter : public btOverlapFilterCallback {
public:
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        // Both sides must accept the other's layer. With groups 8 and 2, a mask of 10 on the first
        // and 2 on the second, 8 & 2 is 0 and the pair is dropped although the first side would
        // take it.
        if ((p0->m_collisionFilterGroup & p1->m_collisionFilterMask) == 0 ||
            (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) == 0) {
            return false;
        }
        const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
        const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
        if (!a || !b) return true;
        // Kinematic objects are not static to Bullet, so a kinematic body against a static one
        // still gets through here.
        if (a->isStaticObject() && b->isStaticObject()) return false;
        if (!a->hasContactResponse() && !b->hasContactResponse()) return false;
        // A body's trigger and the body's own parts.
        const BodyState* bodyA = BodyOf(a);
        // Null stands for "no body", so it is tested first: two objects without a body must not
        // count as parts of the same one.
        if (bodyA && bodyA == BodyOf(b)) return false;
        return true;
    }

private:
    static const BodyState* BodyOf(const btCollisionObject* object) {
        if (object->getUserIndex() == kBodyObject) return static_cast<const BodyState*>(object->getUserPointer());
        if (object->getUserIndex() == kOwnObject) return static_cast<const ColliderState*>(object->getUserPointer())->body;
        return nullptr;
    }
};

// The narrowphase, without the touches that nobody hears (PhysicsWorldImpl::Unheard).
class HeardPairsDispatcher : public btCollisionDispatcher {
public:
    HeardPairsDispatcher(btCollisionConfiguration* config, const PhysicsWorldImpl& world)
        : btCollisionDispatcher(config), _world(world) {}
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        // Bullet's own test runs first, so Unheard is asked only about pairs that Bullet would
        // otherwise work on.
        return btCollisionDispatcher::needsCollision(a, b) && !_world.Unheard(a, b);
    }

private:
    const PhysicsWorldImpl& _world;
};

// Shapes need positive sizes, so a mirrored object (negative scale) gets the same shape as an
// unmirrored one; the mirroring shows only in the centre offset below.
glm::vec3 AbsScale(const SceneObject& object) { return glm::abs(object.LossyScale()); }

// The collider's shape frame in the world: its object's pose (no scale) moved by the scaled centre.
btTransform ColliderWorld(const Collider& collider) {
    const SceneObject& object = collider.Object();
    const glm::quat rotation = object.WorldRotation();
    // The scale keeps its sign here, so mirroring moves the centre to the other side: an unrotated
    // object at x = 5 with scale -2 and centre x = 1 puts the shape at 5 + 1 * -2 = 3.
    const glm::vec3 position = object.WorldPosition() + rotation * (collider.center * object.LossyScale());
    return ToBt(position, rotation);
}

btTransform ObjectWorld(const SceneObject& object) { return ToBt(object.WorldPosition(), object.WorldRotation()); }

}  // namespace

std::uint64_t NextPhysicsSerial() {
    // The counter is raised before it is returned, so the first serial is 1 and 0 is never given
    // out at the start. The state maps are sorted by these numbers, which is what makes their
    // walks follow creation order.
    static std::uint64_t next = 0;
    return ++next;
}

PhysicsWorldImpl::PhysicsWorldImpl(PhysicsWorld& owner, const PhysicsSettings& settings)
    : _owner(owner), _settings(settings) {
    MakeWorld();
}

// Constraints go first because they refer to rigid bodies. The maps are cleared in the same order,
// so the bodies and their compounds are gone before the collider states free the child shapes, and
// the world itself goes last.
PhysicsWorldImpl::~PhysicsWorldImpl() {
    // Components outlive nothing here: the scene destroys its objects before its services.
    for (auto& [serial, joint] : _joints) {
        if (joint->constraint) _world->removeConstraint(joint->constraint.get());
    }
    for (auto& [serial, body] : _bodies) {
        if (body->inWorld) _world->removeRigidBody(body->rb.get());
        // The component keeps a plain pointer to the rigid body, which would dangle once the state
        // is freed.
        body->body->_rb = nullptr;
    }
    for (auto& [serial, collider] : _colliders) {
        if (collider->object) _world->removeCollisionObject(collider->object.get());
    }
    _joints.clear();
    _bodies.clear();
    _colliders.clear();
    DestroyWorld();
}

void PhysicsWorldImpl::MakeWorld() {
    // Bullet's default pools hold 4096 contact manifolds and 4096 pair algorithms, 4.4 MB written
    // through on every fresh world; a level keeps a few hundred pairs near, and any beyond the pools
    // come from the heap with the same results.
    btDefaultCollisionConstructionInfo sizes;
    sizes.m_defaultMaxPersistentManifoldPoolSize = kManifoldPool;
    sizes.m_defaultMaxCollisionAlgorithmPoolSize = kAlgorithmPool;
    _config = std::make_unique<btDefaultCollisionConfiguration>(sizes);
    _dispatcher = std::make_unique<HeardPairsDispatcher>(_config.get(), *this);
    // Held by its concrete type at first, because the velocity prediction is set on
    // btDbvtBroadphase and not on the interface that the member stores.
    auto broadphase = std::make_unique<btDbvtBroadphase>();
    // A running character and the ragdoll parts riding with it leave their tree boxes every step
    // without this; boxes stretched ahead of the motion stay valid for several steps.
    broadphase->setVelocityPrediction(kBroadphasePrediction);
    _broadphase = std::move(broadphase);
    _solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    // The world does not own what it is given here; the members do, and they must outlive it.
    _world = std::make_unique<btDiscreteDynamicsWorld>(_dispatcher.get(), _broadphase.get(), _solver.get(),
                                                       _config.get());
    _world->setGravity(ToBt(PhysicsWorld::kGravity));
    // Static colliders are placed once; only moving objects need their bounds each step.
    _world->setForceUpdateAllAabbs(false);
    _filter = std::make_unique<PairFilter>();
    _world->getPairCache()->setOverlapFilterCallback(_filter.get());
}

// The reverse of MakeWorld: the world's destructor still uses the broadphase and the dispatcher,
// and the pair cache holds a raw pointer to the filter. The world should be empty of our objects
// by now.
void PhysicsWorldImpl::DestroyWorld() {
    _world.reset();
    _solver.reset();
    _broadphase.reset();
    _dispatcher.reset();
    _config.reset();
    _filter.reset();
}

int PhysicsWorldImpl::GroupOf(const SceneObject& object) const {
    // The result is a shift count for the layer bit, so it must not be negative. An unknown layer
    // falls back to "Default", and to layer 0 if that does not exist either.
    int index = _settings.LayerIndex(object.Layer());
    if (index < 0) index = std::max(0, _settings.LayerIndex("Default"));
    return index;
}

// --- registration ---

void PhysicsWorldImpl::Add(Collider& collider) {
    _listsStale = true;
    auto state = std::make_unique<ColliderState>();
    // No Bullet object is made yet; Prepare joins the collider if it is enabled and its object is
    // active.
    state->collider = &collider;
    _colliders[collider._serial] = std::move(state);
    _pending = true;
}

void PhysicsWorldImpl::Remove(Collider& collider) {
    _listsStale = true;
    auto it = _colliders.find(collider._serial);
    if (it == _colliders.end()) return;
    // Leave needs state.body to take the collider out of the body's parts, so the body link is cut
    // only afterwards, and the record is freed last.
    Leave(*it->second);
    SetBody(*it->second, nullptr);
    _colliders.erase(it);
    ForgetPairsOf(collider._serial);
}

void PhysicsWorldImpl::Add(RigidBody& body) {
    _listsStale = true;
    auto state = std::make_unique<BodyState>();
    state->body = &body;
    _bodies[body._serial] = std::move(state);
    // Colliders that joined as static before their body was created belong to it now; they sit on its
    // object or below it.
    for (Collider* collider : body.Object().GetComponentsInChildren<Collider>(true)) {
        // The test on AttachedRigidBody leaves out colliders further down that belong to another
        // body. Those not yet in the world need no refresh, as Prepare will join them anyway.
        ColliderState* state = FindCollider(*collider);
        if (state && state->inWorld && collider->AttachedRigidBody() == &body) state->refresh = true;
    }
    _pending = true;
}

void PhysicsWorldImpl::Remove(RigidBody& body) {
    _listsStale = true;
    auto it = _bodies.find(body._serial);
    if (it == _bodies.end()) return;
    BodyState& state = *it->second;
    // Takes the joints' constraints out as well, while the rigid body they refer to still exists.
    RemoveBodyFromWorld(state);
    // In creation order, as the world's own lists were built.
    std::vector<ColliderState*> members = state.members;
    std::sort(members.begin(), members.end(), [](const ColliderState* a, const ColliderState* b) {
        return a->collider->_serial < b->collider->_serial;
    });
    // Walks a copy, because SetBody erases from state.members. Each collider ends up outside the
    // world, and the next Prepare joins it again under whatever body it then has, or as static.
    for (ColliderState* collider : members) {
        Leave(*collider);
        SetBody(*collider, nullptr);
    }
    for (auto& [serial, joint] : _joints) {
        // The constraints are gone by now; this drops the pointers to a state that is about to be
        // freed.
        if (joint->a == &state || joint->b == &state) joint->a = joint->b = nullptr;
    }
    body._rb = nullptr;
    _bodies.erase(it);
    _pending = true;
}

void PhysicsWorldImpl::Add(Joint& joint) {
    _listsStale = true;
    auto state = std::make_unique<JointState>();
    state->joint = &joint;
    _joints[joint._serial] = std::move(state);
    _pending = true;
}

void PhysicsWorldImpl::Remove(Joint& joint) {
    _listsStale = true;
    auto it = _joints.find(joint._serial);
    if (it == _joints.end()) return;
    // The world must let go of the constraint before erasing the record destroys it.
    if (it->second->constraint) _world->removeConstraint(it->second->constraint.get());
    _joints.erase(it);
}

BodyState* PhysicsWorldImpl::FindBody(const RigidBody& body) {
    auto it = _bodies.find(body._serial);
    return it == _bodies.end() ? nullptr : it->second.get();
}

ColliderState* PhysicsWorldImpl::FindCollider(const Collider& collider) {
    auto it = _colliders.find(collider._serial);
    return it == _colliders.end() ? nullptr : it->second.get();
}

void PhysicsWorldImpl::RefreshCollider(Collider& collider) {
    if (ColliderState* state = FindCollider(collider)) {
        // Only marks the collider: Prepare makes it leave and join again, so several changes
        // before the next Prepare cost one rejoin. An unregistered collider is ignored.
        state->refresh = true;
        _pending = true;
    }
}

void PhysicsWorldImpl::RefreshBody(RigidBody& body) {
    if (BodyState* state = FindBody(body)) {
        state->dirty = true;
        _pending = true;
    }
}

// Relies on a body's parts having the same order as its compound's children. Join and Leave change
// parts at once but the compound changes only in RebuildBody, so indices are meaningful once
// Prepare has run.
ColliderState* PhysicsWorldImpl::ColliderOf(const btCollisionObject* object, int childIndex) const {
    if (object->getUserIndex() == kOwnObject) return static_cast<ColliderState*>(object->getUserPointer());
    if (object->getUserIndex() != kBodyObject) return nullptr;
    const auto* body = static_cast<const BodyState*>(object->getUserPointer());
    if (body->parts.empty()) return nullptr;
    // Queries give -1 when Bullet reports no child. With three parts, index 1 gives the second,
    // while -1 or 3 gives the first.
    if (childIndex < 0 || childIndex >= static_cast<int>(body->parts.size())) return body->parts.front();
    return body->parts[static_cast<std::size_t>(childIndex)];
}

bool QueryPasses(const btBroadphaseProxy* proxy, int mask, bool hitTriggers) {
    // Only the query's mask counts, not the object's own. An object on layer 3 has group 8: mask 9
    // lets it through, mask 5 does not.
    if ((proxy->m_collisionFilterGroup & mask) == 0) return false;
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return hitTriggers || object->hasContactResponse();
}

bool HitsTriggers(const PhysicsSettings& settings, QueryTriggers triggers) {
    // An explicit Collide wins over the settings; a value that is neither Collide nor UseSettings
    // leaves triggers out.
    return triggers == QueryTriggers::Collide || (triggers == QueryTriggers::UseSettings && settings.queriesHitTriggers);
}

std::optional<RaycastHit> PhysicsWorldImpl::HitOf(const btCollisionObject* object, int childIndex,
                                                  const btVector3& point, const btVector3& normal, float fraction,
                                                  float maxDistance) const {
    ColliderState* state = ColliderOf(object, childIndex);
    if (!state) return std::nullopt;
    RaycastHit hit;
    hit.point = ToGlm(point);
    hit.normal = glm::normalize(ToGlm(normal));
    // Holds only if the query was cast exactly maxDistance long: a fraction of 0.25 on a 40 unit
    // ray is a distance of 10.
    hit.distance = fraction * maxDistance;
    hit.collider = state->collider;
    hit.body = state->body ? state->body->body : nullptr;
    return hit;
}

std::optional<RaycastHit> PhysicsWorldImpl::HitOf(const RayCallback& callback, float maxDistance) const {
    if (!callback.hasHit()) return std::nullopt;
    return HitOf(callback.m_collisionObject, callback.childIndex, callback.m_hitPointWorld, callback.m_hitNormalWorld,
                 callback.m_closestHitFraction, maxDistance);
}

std::optional<RaycastHit> PhysicsWorldImpl::HitOf(const SweepCallback& callback, float maxDistance) const {
    if (!callback.hasHit()) return std::nullopt;
    return HitOf(callback.m_hitCollisionObject, callback.childIndex, callback.m_hitPointWorld,
                 callback.m_hitNormalWorld, callback.m_closestHitFraction, maxDistance);
}

// --- joining and leaving ---

bool PhysicsWorldImpl::WantsInWorld(const Collider& collider) const {
    return collider.IsEnabled() && collider.Object().ActiveInHierarchy();
}

void PhysicsWorldImpl::Join(ColliderState& state) {
    _listsStale = true;
    Collider& collider = *state.collider;
    RigidBody* owner = collider.AttachedRigidBody();
    BodyState* body = owner ? FindBody(*owner) : nullptr;
    // Its body is not created yet (built in the same build): wait for it.
    if (owner && !body) return;
    SetBody(state, body);
    // Set before the shape is known. A collider that turns out to have no shape also counts as
    // joined, so Prepare does not try it again on every pass until it leaves or is refreshed.
    state.inWorld = true;
    if (!collider.isTrigger && body) {
        // Keeps the parts sorted by serial whatever order they join in: with parts 4 and 9 in
        // place, 7 goes in at index 1. The shape is made later by RebuildBody, which the dirty
        // flag asks for.
        auto at = std::lower_bound(body->parts.begin(), body->parts.end(), &state,
                                   [](const ColliderState* a, const ColliderState* b) {
                                       return a->collider->_serial < b->collider->_serial;
                                   });
        body->parts.insert(at, &state);
        body->dirty = true;
        return;
    }
    // A solid collider on a body has returned above, so only triggers get here with one.
    const bool dynamicBody = body && body->body->bodyType == BodyType::Dynamic;
    if (collider.IsConcave() && dynamicBody) return;  // inert, as its header says
    state.shape = collider.MakeShape(AbsScale(collider.Object()));
    if (!state.shape) return;
    state.object = std::make_unique<btCollisionObject>();
    btCollisionObject& object = *state.object;
    object.setCollisionShape(state.shape.get());
    object.setWorldTransform(ColliderWorld(collider));
    int flags = collider.isTrigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
    // A trigger on a body is moved by PlaceTrigger, so it is kinematic and kept from sleeping;
    // Bullet then refreshes its bounds each step. A static object is put to sleep, which exempts
    // it from that work.
    if (body) {
        object.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        object.setActivationState(DISABLE_DEACTIVATION);
    } else {
        object.setCollisionFlags(flags | btCollisionObject::CF_STATIC_OBJECT);
        object.setActivationState(ISLAND_SLEEPING);
    }
    object.setUserIndex(kOwnObject);
    // The record is held by unique_ptr in the map, so its address stays the same while the object
    // is in the world.
    object.setUserPointer(&state);
    const int layer = GroupOf(collider.Object());
    // The group is a single bit, 8 for layer 3. bit_cast keeps the bit pattern as it is, so layer
    // 31 lands on the sign bit of Bullet's int.
    _world->addCollisionObject(&object, std::bit_cast<int>(LayerMask{1} << layer),
                               std::bit_cast<int>(_settings.CollidesWith(layer)));
    // Steps skip the bounds of sleeping objects, so a static collider gets its bounds here, after
    // its transform is set.
    _world->updateSingleAabb(&object);
}

void PhysicsWorldImpl::Leave(ColliderState& state) {
    _listsStale = true;
    if (state.object) {
        _world->removeCollisionObject(state.object.get());
        // The object goes before the shape, to which it holds a raw pointer.
        state.object.reset();
        state.shape.reset();
    }
    if (state.body) {
        auto& parts = state.body->parts;
        if (auto it = std::find(parts.begin(), parts.end(), &state); it != parts.end()) {
            parts.erase(it);
            state.body->dirty = true;
            _pending = true;
        }
    }
    // state.body is left set: a collider that is just switched off remains a member of its body,
    // and Join or the callers change the link when needed.
    state.inWorld = false;
}

void PhysicsWorldImpl::RemoveConstraintsOf(const BodyState* state) {
    for (auto& [serial, joint] : _joints) {
        // Only the constraint goes. The joint's record stays, and the pending flag lets SyncJoints
        // make a new constraint once both ends are in the world again.
        if (joint->constraint && (joint->a == state || joint->b == state)) {
            _world->removeConstraint(joint->constraint.get());
            joint->constraint.reset();
            _pending = true;
        }
    }
}

void PhysicsWorldImpl::RemoveBodyFromWorld(BodyState& state) {
    _listsStale = true;
    RemoveConstraintsOf(&state);
    // The rigid body is taken out but not destroyed, so RebuildBody can use it again.
    if (state.inWorld) _world->removeRigidBody(state.rb.get());
    state.inWorld = false;
    state.body->_rb = nullptr;
}

// Needs the rigid body and its filled compound, and must run while the body is out of the world:
// addRigidBody reads the flags set here to sort the body and to hand it gravity.
void PhysicsWorldImpl::ApplyBodySettings(BodyState& state) {
    const RigidBody& body = *state.body;
    btRigidBody& rb = *state.rb;
    int flags = rb.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    switch (body.bodyType) {
        case BodyType::Dynamic: {
            btVector3 inertia(0, 0, 0);
            state.compound->calculateLocalInertia(body.mass, inertia);
            rb.setMassProps(body.mass, inertia);
            rb.setCollisionFlags(flags);
            // Forced, because a body that was kinematic has deactivation disabled and the plain
            // setter would leave it so. Resetting the timer gives it the full time before it may
            // sleep.
            rb.forceActivationState(ACTIVE_TAG);
            rb.setDeactivationTime(0);
            break;
        }
        case BodyType::Kinematic:
            rb.setMassProps(0, btVector3(0, 0, 0));
            // Must follow setMassProps, which marks a body of zero mass as static; setting the
            // flags afterwards replaces that mark with the kinematic one.
            rb.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
            rb.forceActivationState(DISABLE_DEACTIVATION);
            break;
        case BodyType::Static:
            rb.setMassProps(0, btVector3(0, 0, 0));
            rb.setCollisionFlags(flags | btCollisionObject::CF_STATIC_OBJECT);
            break;
    }
    rb.updateInertiaTensor();
    rb.setDamping(body.linearDamping, body.angularDamping);
    rb.setFriction(body.friction);
    rb.setRestitution(body.restitution);
    // A factor of 0 stops motion along that world axis: freezing only X gives (0, 1, 1).
    rb.setLinearFactor(btVector3(body.freezePositionX ? 0 : 1, body.freezePositionY ? 0 : 1, body.freezePositionZ ? 0 : 1));
    rb.setAngularFactor(btVector3(body.freezeRotationX ? 0 : 1, body.freezeRotationY ? 0 : 1, body.freezeRotationZ ? 0 : 1));
    if (body.useGravity) {
        rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    } else {
        rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        // The flag only keeps the world from handing out its gravity; what the body was given
        // earlier has to be cleared as well.
        rb.setGravity(btVector3(0, 0, 0));
    }
}

void PhysicsWorldImpl::RebuildBody(BodyState& state) {
    _listsStale = true;
    state.dirty = false;
    RemoveBodyFromWorld(state);
    RigidBody& body = *state.body;
    // Leaves the body out with dirty already cleared; SyncAll rebuilds it when its object is
    // active again.
    if (!body.Object().ActiveInHierarchy()) return;
    const btTransform bodyWorld = ObjectWorld(body.Object());
    // Children are placed relative to the body. Without rotation, a body at (10, 0, 0) and a
    // collider at (12, 1, 0) give a child at (2, 1, 0).
    const btTransform toBody = bodyWorld.inverse();
    auto compound = std::make_unique<btCompoundShape>();
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<ColliderState*> parts;
    for (ColliderState* part : state.parts) {
        const Collider& collider = *part->collider;
        if (collider.IsConcave() && body.bodyType == BodyType::Dynamic) continue;
        auto shape = collider.MakeShape(AbsScale(collider.Object()));
        if (!shape) continue;
        compound->addChildShape(toBody * ColliderWorld(collider), shape.get());
        shapes.push_back(std::move(shape));
        parts.push_back(part);
    }
    // Child indices are what contacts report, so parts without a shape do not take one.
    state.parts = parts;
    // A body without any shape stays out of the world, and SyncAll does not try it again while its
    // parts are empty.
    if (parts.empty()) {
        state.compound = std::move(compound);
        return;
    }
    if (!state.rb) {
        state.motion = std::make_unique<btDefaultMotionState>(bodyWorld);
        // Mass 0 is only for construction; ApplyBodySettings sets the real mass and inertia below.
        btRigidBody::btRigidBodyConstructionInfo info(0, state.motion.get(), compound.get());
        state.rb = std::make_unique<btRigidBody>(info);
        state.rb->setUserIndex(kBodyObject);
        state.rb->setUserPointer(&state);
    } else {
        // The same rigid body is kept across rebuilds, and with it its velocities.
        state.rb->setCollisionShape(compound.get());
    }
    std::swap(state.compound, compound);
    // shapes and parts were filled side by side, so index i is the same collider in both. The
    // compound only points to its children; the collider states own them.
    for (std::size_t i = 0; i < parts.size(); ++i) parts[i]->shape = std::move(shapes[i]);
    compound.reset();  // the old compound, after the new one took over
    // All three transforms are set together. A kinematic body takes its pose from the motion
    // state, so an old one there would make it jump, and the world inertia computed in
    // ApplyBodySettings needs the rotation.
    state.rb->setWorldTransform(bodyWorld);
    state.rb->setInterpolationWorldTransform(bodyWorld);
    state.motion->setWorldTransform(bodyWorld);
    ApplyBodySettings(state);
    const int layer = GroupOf(body.Object());
    _world->addRigidBody(state.rb.get(), std::bit_cast<int>(LayerMask{1} << layer),
                         std::bit_cast<int>(_settings.CollidesWith(layer)));
    state.inWorld = true;
    body._rb = state.rb.get();
}

// Switches the type on the existing rigid body without building a new compound. Joint constraints
// can stay, since the rigid body they refer to remains the same object.
void PhysicsWorldImpl::ChangeBodyType(RigidBody& body) {
    _listsStale = true;
    BodyState* state = FindBody(body);
    if (!state) return;
    if (!state->inWorld) {
        state->dirty = true;
        _pending = true;
        return;
    }
    btRigidBody& rb = *state->rb;
    // Done before the removal below, which drops the body's broadphase pairs.
    if (body.bodyType == BodyType::Dynamic) RefreshTouches(*state);
    // Bullet sorts bodies and hands out gravity when they are added, so a change of type needs a
    // removal and a new add around it.
    _world->removeRigidBody(&rb);
    ApplyBodySettings(*state);
    if (body.bodyType == BodyType::Dynamic) {
        // Code may have placed it since the last step (the ragdoll takes the animated pose first).
        const btTransform placed = ObjectWorld(body.Object());
        rb.setWorldTransform(placed);
        rb.setInterpolationWorldTransform(placed);
    } else {
        // Old velocities must not carry on once the solver no longer moves the body. The motion
        // state gets the current pose, so that the next step does not derive a velocity from a
        // stale one.
        rb.setLinearVelocity(btVector3(0, 0, 0));
        rb.setAngularVelocity(btVector3(0, 0, 0));
        state->motion->setWorldTransform(rb.getWorldTransform());
    }
    const int layer = GroupOf(body.Object());
    _world->addRigidBody(&rb, std::bit_cast<int>(LayerMask{1} << layer),
                         std::bit_cast<int>(_settings.CollidesWith(layer)));
}

bool PhysicsWorldImpl::HasConstraint(const Joint& joint) const {
    auto it = _joints.find(joint._serial);
    return it != _joints.end() && it->second->constraint != nullptr;
}

void PhysicsWorldImpl::PlaceTrigger(ColliderState& state) {
    // A static trigger has no body and stays where Join put it.
    if (!state.object || !state.body) return;
    state.object->setWorldTransform(ColliderWorld(*state.collider));
}

// --- per step ---

void PhysicsWorldImpl::Prepare() {
    if (!_pending) return;
    // Cleared first, because the work below may raise it again (a part leaving, a constraint
    // removed), and SyncAll checks it afterwards.
    _pending = false;
    for (auto& [serial, state] : _colliders) {
        if (state->refresh) {
            // The want test below joins the collider again in the same pass, with its current
            // fields.
            Leave(*state);
            state->refresh = false;
        }
        const bool want = WantsInWorld(*state->collider);
        if (!want && state->inWorld) Leave(*state);
        if (want && !state->inWorld) Join(*state);
    }
    for (auto& [serial, state] : _bodies) {
        if (state->dirty) RebuildBody(*state);
    }
    SyncJoints();
}

void PhysicsWorldImpl::SyncAll() {
    const std::uint64_t switches = Component::Switches();
    // The short way for an ordinary step: with nothing pending, no list stale and no switch
    // flipped, only kinematic bodies and riding triggers need their poses.
    if (!_pending && !_listsStale && switches == _seenSwitches) {
        // Bullet reads it at the start of the step and derives the body's velocity from the move.
        for (BodyState* state : _kinematic)
            if (state->body->bodyType == BodyType::Kinematic)
                state->motion->setWorldTransform(ObjectWorld(state->body->Object()));
        for (ColliderState* state : _riders) PlaceTrigger(*state);
        return;
    }
    _seenSwitches = switches;
    // A flipped switch does not raise the flag by itself, and Prepare would return at once without
    // it.
    _pending = true;
    Prepare();
    for (auto& [serial, state] : _bodies) {
        const bool active = state->body->Object().ActiveInHierarchy();
        if (!active && state->inWorld) RemoveBodyFromWorld(*state);
        // Catches bodies whose object became active again: they are not dirty, so Prepare passed
        // them by.
        if (active && !state->inWorld && !state->parts.empty()) {
            RebuildBody(*state);
            _pending = true;
        }
        if (state->inWorld && state->body->bodyType == BodyType::Kinematic) {
            state->motion->setWorldTransform(ObjectWorld(state->body->Object()));
        }
    }
    for (auto& [serial, state] : _colliders) PlaceTrigger(*state);
    // Prepare synced the joints before the bodies above came or went, so joints with an end among
    // them need a second pass.
    if (_pending) {
        _pending = false;
        SyncJoints();
    }
    // These lists hold plain pointers into the maps. Every Remove marks them stale, so the short
    // way above does not use a pointer to a freed record.
    _kinematic.clear();
    _riders.clear();
    for (auto& [serial, state] : _bodies)
        if (state->inWorld && state->body->bodyType == BodyType::Kinematic) _kinematic.push_back(state.get());
    for (auto& [serial, state] : _colliders)
        if (state->object && state->body) _riders.push_back(state.get());
    _listsStale = false;
}

void PhysicsWorldImpl::SyncJoints() {
    for (auto& [serial, state] : _joints) {
        Joint& joint = *state->joint;
        RigidBody* own = joint.Body();
        BodyState* a = own ? FindBody(*own) : nullptr;
        RigidBody* other = joint.connectedBody.Get();
        BodyState* b = other ? FindBody(*other) : nullptr;
        // A joint whose frames were captured against another body must not turn into one fixed to
        // the world when that body is gone, which is how a null connected body would otherwise be
        // read.
        const bool lostOther = joint._hasFrames && joint._framesToBody && !other;
        const bool want = joint.IsEnabled() && joint.Object().ActiveInHierarchy() && a && a->inWorld &&
                          (!other || (b && b->inWorld)) && a != b && !lostOther;
        // A constraint is bound to its two rigid bodies, so a changed end means a new constraint.
        if (state->constraint && (!want || state->a != a || state->b != b)) {
            _world->removeConstraint(state->constraint.get());
            state->constraint.reset();
        }
        if (!want || state->constraint) continue;
        // Stored so that RemoveConstraintsOf finds this joint when either body leaves.
        state->a = a;
        state->b = b;
        // The want test has made sure that both bodies are in the world, so their rigid bodies
        // exist. A null second transform means the joint has no other body.
        joint.CaptureFrames(a->rb->getWorldTransform(), b ? &b->rb->getWorldTransform() : nullptr);
        btTransform frameA, frameB;
        joint.Frames(frameA, frameB);
        state->constraint = joint.MakeConstraint(*a->rb, b ? b->rb.get() : nullptr, frameA, frameB);
        _world->addConstraint(state->constraint.get(), joint.disableCollision);
    }
}

void PhysicsWorldImpl::Simulate(float dt) {
    for (auto& [serial, state] : _bodies) {
        if (!state->inWorld) continue;
        // Taken before the step because the solver changes the velocities while it resolves
        // contacts.
        state->stepLinear = state->rb->getLinearVelocity();
        state->stepAngular = state->rb->getAngularVelocity();
    }
    // With zero substeps Bullet runs one step of exactly dt and carries no leftover time: dt =
    // 0.02 is one step of 0.02, and dt = 0 does not step at all.
    _world->stepSimulation(dt, 0, dt);
}

void PhysicsWorldImpl::WriteBack() {
    for (auto& [serial, state] : _bodies) {
        // Kinematic bodies follow their objects, so writing them back would go the wrong way, and
        // a sleeping body has not moved.
        if (!state->inWorld || state->body->bodyType != BodyType::Dynamic || !state->rb->isActive()) continue;
        const btTransform& t = state->rb->getWorldTransform();
        SceneObject& object = state->body->Object();
        object.SetWorldPosition(ToGlm(t.getOrigin()));
        object.SetWorldRotation(ToGlm(t.getRotation()));
    }
}

void PhysicsWorldImpl::Rebuild() {
    _listsStale = true;
    struct Kept {
        BodyState* state;
        btVector3 linear, angular;
    };
    std::vector<Kept> kept;
    for (auto& [serial, state] : _joints) {
        if (state->constraint) _world->removeConstraint(state->constraint.get());
        state->constraint.reset();
        state->a = state->b = nullptr;
    }
    for (auto& [serial, state] : _bodies) {
        if (state->inWorld) {
            // The rigid bodies are destroyed below, so their velocities are saved here; the
            // BodyState records survive and can be pointed to.
            kept.push_back({state.get(), state->rb->getLinearVelocity(), state->rb->getAngularVelocity()});
            _world->removeRigidBody(state->rb.get());
        }
        state->inWorld = false;
        state->body->_rb = nullptr;
        // The rigid body goes before the motion state and the compound it points to.
        state->rb.reset();
        state->motion.reset();
        state->compound.reset();
        // Join inserts the parts again, so any left here would be listed twice.
        state->parts.clear();
        state->dirty = true;
    }
    for (auto& [serial, state] : _colliders) {
        if (state->object) _world->removeCollisionObject(state->object.get());
        state->object.reset();
        state->shape.reset();
        state->inWorld = false;
        SetBody(*state, nullptr);
    }
    DestroyWorld();
    MakeWorld();
    // All records now look newly added, so this joins, rebuilds and constrains everything in
    // creation order.
    SyncAll();
    for (const Kept& k : kept) {
        // Kinematic bodies get their velocity from their motion, so only dynamic ones get the
        // saved values back.
        if (!k.state->inWorld || k.state->body->bodyType != BodyType::Dynamic) continue;
        k.state->rb->setLinearVelocity(k.linear);
        k.state->rb->setAngularVelocity(k.angular);
    }
}

std::uint64_t PhysicsWorldImpl::PoseHash() const {
    StateHash hash;
    // Goes in serial order, so equal poses are added in the same order whatever the memory
    // addresses are.
    for (const auto& [serial, state] : _bodies) {
        if (!state->inWorld || state->body->bodyType == BodyType::Static) continue;
        const btTransform& t = state->rb->getWorldTransform();
        hash.Add(ToGlm(t.getOrigin()));
        hash.Add(ToGlm(t.getRotation()));
    }
    return hash.Value();
}

void PhysicsWorldImpl::SetBody(ColliderState& collider, BodyState* body) {
    // The early return also keeps a collider from being listed twice among the members when it
    // joins the same body again.
    if (collider.body == body) return;
    if (collider.body) std::erase(collider.body->members, &collider);
    collider.body = body;
    if (body) body->members.push_back(&collider);
}

void PhysicsWorldImpl::ForgetPairsOf(std::uint64_t serial) {
    std::erase_if(_touching, [serial](const auto& entry) {
        // The serial can be on either side of the key: the pair (4, 9) goes when 4 or 9 is
        // removed.
        return entry.first.first == serial || entry.first.second == serial;
    });
}

}  // namespace oob
