// The physics world of one scene, made on first use (PhysicsWorld::Of) and owned by the scene. It
// steps in the scene's fixed step, after the components' fixed step and the fixed tweens:
//   1. colliders, bodies and joints join or leave as their enabled and active flags now say, and
//      kinematic bodies take their objects' world transforms;
//   2. one Bullet step of Time::kFixedStep with gravity kGravity;
//   3. dynamic bodies write their pose to their objects;
//   4. contacts are collected and dispatched (see below).
// The level manager calls Reset before it builds a level, so a level plays the same whatever came
// before it. Gameplay reaches it for queries: PhysicsWorld::Of(GetScene()).Raycast(...).
//
// Contacts, dispatched after the step, never from inside Bullet:
// - trigger exits, then trigger enters, then collision begins; within each kind by the order in which
//   the pair's colliders were constructed (the earlier one's side hears first, then the later one's);
// - each side hears about the other side's collider: the components on the collider's own object,
//   then, when its RigidBody sits on another object (an ancestor), the components on that object;
// - a pair is touching when any contact point has distance ≤ 0; enter and exit are the differences
//   from the previous step. A collider that leaves the world (disabled, object deactivated) gives an
//   exit to both sides; one that joins inside a trigger gives an enter at its first step;
// - a destroyed collider's pairs end silently, and a component destroyed during the dispatch hears
//   nothing more; triggers ignore other triggers; a collision begin is reported once per touching
//   pair, with the pair's first contact point.
#pragma once

#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <optional>
#include <vector>

#include "platform/physics/PhysicsSettings.h"
#include "platform/physics/RaycastHit.h"

namespace oob {

class Scene;
class Collider;
class RigidBody;
class Joint;
class PhysicsWorldImpl;

class PhysicsWorld {
public:
    static constexpr glm::vec3 kGravity{0, -9.81f, 0};

    // The scene's world, made on first use with the project settings (PhysicsSettings::Project()).
    static PhysicsWorld& Of(Scene& scene);
    static PhysicsWorld* Find(const Scene& scene);
    // A fresh Bullet world for the scene (no-op without one): bodies, colliders and joints still
    // alive are put into it again in creation order, their velocities kept, and the touching pairs
    // between them kept too, so no enter or exit comes of it.
    static void Reset(Scene& scene);

    PhysicsWorld(Scene& scene, const PhysicsSettings& settings);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    const PhysicsSettings& Settings() const { return _settings; }
    LayerMask Mask(std::initializer_list<std::string_view> layerNames) const { return _settings.Mask(layerNames); }
    LayerMask AllExcept(std::initializer_list<std::string_view> layerNames) const {
        return _settings.AllExcept(layerNames);
    }

    // The nearest collider on a layer in `mask` that the ray from origin along direction meets within
    // maxDistance (direction need not be unit length; a zero direction or length hits nothing). The
    // world as of the end of the last step, plus colliders created since then; enabling, disabling
    // and moving kinematic bodies are seen from the next step on.
    std::optional<RaycastHit> Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                      LayerMask mask = kAllLayers,
                                      QueryTriggers triggers = QueryTriggers::UseSettings);
    // The first collider a sphere of `radius` meets moving from origin along direction; the distance
    // is how far its centre travelled. Colliders already overlapping the sphere at the origin are
    // not reported.
    std::optional<RaycastHit> SphereCast(glm::vec3 origin, float radius, glm::vec3 direction, float maxDistance,
                                         LayerMask mask = kAllLayers,
                                         QueryTriggers triggers = QueryTriggers::UseSettings);

    // One step as the scene's fixed step runs it; tests may call it directly.
    void Step();
    // What the next step would take in at its start, taken in now: bodies and colliders created,
    // enabled or activated since, so velocities and forces set on them right after are kept.
    void Sync();
    std::uint64_t StepCount() const { return _steps; }

    // The world poses of every dynamic and kinematic body in the world in creation order, as raw
    // bits folded into one StateHash: equal histories give equal values, and any difference in any bit
    // of any position or rotation shows. For tests of the physics alone; a replay's step hash takes
    // each body's state through RigidBody::HashState.
    std::uint64_t PoseHash() const;

    // How many bodies and colliders the Bullet world holds now (tests, benchmarks).
    int CollisionObjectCount() const;

private:
    friend class Collider;
    friend class RigidBody;
    friend class Joint;
    friend class PhysicsWorldImpl;
    friend class QueryRegion;

    void Add(Collider& collider);
    void Remove(Collider& collider);
    void Add(RigidBody& body);
    void Remove(RigidBody& body);
    void Add(Joint& joint);
    void Remove(Joint& joint);

    Scene& _scene;
    PhysicsSettings _settings;
    std::unique_ptr<PhysicsWorldImpl> _impl;
    std::uint64_t _steps = 0;
};

}  // namespace oob
