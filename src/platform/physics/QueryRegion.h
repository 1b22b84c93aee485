// Many rays (and sphere casts) cast inside one box at one moment, as the autoplayer's look ahead casts them: the
// broadphase is walked once for the box, and each ray then tries only the colliders found there, in the
// order a lone PhysicsWorld::Raycast meets them, so every answer is the one Raycast gives, ties included.
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <optional>
#include <vector>

#include "platform/physics/PhysicsSettings.h"
#include "platform/physics/RaycastHit.h"

struct btDbvtNode;

namespace oob {

class PhysicsWorld;

class QueryRegion {
public:
    // The colliders whose broadphase boxes meet the box from min to max, as the world stands now. It
    // holds until the world changes: the next step, or a collider joining or leaving.
    QueryRegion(PhysicsWorld& world, glm::vec3 min, glm::vec3 max);

    // PhysicsWorld::Raycast's answer, bit for bit. A ray that leaves the box is cast in the whole world.
    std::optional<RaycastHit> Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                      LayerMask mask = kAllLayers,
                                      QueryTriggers triggers = QueryTriggers::UseSettings) const;

    // PhysicsWorld::SphereCast's answer, bit for bit, likewise.
    std::optional<RaycastHit> SphereCast(glm::vec3 origin, float radius, glm::vec3 direction, float maxDistance,
                                         LayerMask mask = kAllLayers,
                                         QueryTriggers triggers = QueryTriggers::UseSettings) const;

    std::size_t CandidateCount() const { return _candidates.size(); }

private:
    PhysicsWorld& _world;
    glm::vec3 _min, _max;
    std::uint64_t _step;
    // Broadphase leaves, in the order in which a ray's walk of the trees meets them.
    std::vector<const btDbvtNode*> _candidates;
};

}  // namespace oob
