// What a ray or sphere cast found: filled by PhysicsWorld::Raycast and SphereCast for the gameplay
// (the surface test, the pointer marker) and the autoplayer.
#pragma once

#include <glm/vec3.hpp>

namespace oob {

class Collider;
class RigidBody;

struct RaycastHit {
    glm::vec3 point{0};   // world space; for a sphere cast the point where the sphere touches
    glm::vec3 normal{0};  // of the surface hit, world space, unit length
    float distance = 0;   // along the direction from the origin (the sphere's centre for a cast)
    Collider* collider = nullptr;
    RigidBody* body = nullptr;  // the collider's rigid body, null for a static collider
};

// Whether a query reports trigger colliders: as the project settings say, or forced either way.
enum class QueryTriggers { UseSettings, Ignore, Collide };

}  // namespace oob
