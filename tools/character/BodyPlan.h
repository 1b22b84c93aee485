// The player's figure as the generator sees it: the bones in depth-first order with their rest frames,
// and the body as a signed distance field of rounded cones and ellipsoids, one or more per bone, joined
// with a smooth minimum. Meshing, skin weights and colours are all read from it.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <vector>

namespace oob::character {

struct PlanBone {
    std::string name;
    int parent = -1;
    glm::vec3 head{0};               // world position in the rest pose (the joint)
    glm::vec3 tail{0};               // where the bone points: its child's head, or its own end
    glm::quat rotation{1, 0, 0, 0};  // world rest rotation: local +y runs from head to tail
    float radius = 0.05f;            // the ragdoll capsule's and the skin falloff's size
};

// One piece of the body: a rounded cone from a (radius ra) to b (radius rb), or an ellipsoid at a with
// radii `radii` when ellipsoid is set.
struct Shape {
    int bone = 0;
    bool ellipsoid = false;
    glm::vec3 a{0}, b{0};
    float ra = 0, rb = 0;
    glm::vec3 radii{0};
    int colour = 0;       // index into BodyPlan::colours
    float blend = 0.05f;  // smooth-minimum width with the rest of the body
};

// A flat disc on the surface (an eye), a closed mesh of its own so its outline stays round: where the ray
// from `from` along `direction` leaves the body, facing out, with half-axes `radii` (the last across the
// surface).
struct Decal {
    int bone = 0;
    glm::vec3 from{0}, direction{0, 0, 1};
    glm::vec3 radii{0.03f, 0.03f, 0.01f};
    int colour = 0;
};

struct BodyPlan {
    std::vector<PlanBone> bones;
    std::vector<Shape> shapes;
    std::vector<Decal> decals;
    std::vector<glm::vec4> colours;
    // Torso colours change at these heights rather than where one shape takes over from the next, so
    // the waist and the collar are straight lines.
    float waist = 0, collar = 0;

    // The toy runner: big head, short limbs, arms slightly down, facing +z, feet on y = 0.
    static BodyPlan Player();

    // Negative inside the body.
    float Distance(glm::vec3 p) const;
    glm::vec3 Gradient(glm::vec3 p) const;
    // The colour of the shape nearest to p.
    glm::vec4 ColourAt(glm::vec3 p) const;
    // Whether the shape nearest to p is one of the torso's (hips, spine, chest, neck).
    bool IsTorso(glm::vec3 p) const;
    // The index of the shape nearest to p.
    std::size_t Nearest(glm::vec3 p) const;
    // Lower and upper corners of a box that holds the whole body with a margin.
    void Bounds(glm::vec3& lo, glm::vec3& hi) const;
};

}  // namespace oob::character
