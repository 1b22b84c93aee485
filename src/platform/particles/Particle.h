// One live particle of a ParticleEffect, as the simulation leaves it after each advance and the
// particle drawing reads it. Positions are in the effect's local space or in world space (its Space).
#pragma once

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace oob {

struct Particle {
    glm::vec3 position{0};
    glm::vec3 velocity{0};
    float age = 0;       // seconds since birth
    float lifetime = 1;  // seconds it lives in all
    float startSize = 1;
    glm::vec4 startColor{1};
    float rotation = 0;         // radians, about the view axis (or the flat quad's normal)
    float angularVelocity = 0;  // radians per second
    // Evaluated from the curves at this age: what is drawn.
    float size = 1;
    glm::vec4 color{1};
};

}  // namespace oob
