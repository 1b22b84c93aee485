// One place on a Path: how far along it is and where that is in the world. Path hands them out;
// a PathFollower keeps its current one, which gameplay may read, project into and write back.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace oob {

struct PathSample {
    double progress = 0;         // 0 at the start, exactly 1.0 at the end
    double distance = 0;         // world units from the start
    glm::vec3 position{0};       // world
    glm::vec3 forward{0, 0, 1};  // world, unit: the path's direction here

    // Degrees about +Y that turn +z toward forward's horizontal part: atan2(x, z).
    float Yaw() const;
    // The yaw alone: what an upright follower takes.
    glm::quat YawRotation() const;
    // Yaw and pitch, no roll: +z along forward, +y as close to up as forward allows.
    glm::quat Rotation() const;
};

}  // namespace oob
