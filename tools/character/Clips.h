// The player's animation clips as the generator authors them: each a function of the clip's phase that
// turns bones about the figure's own axes (x to the figure's left, y up, z forward) and moves the hips,
// baked into keys of local rotations and hip positions for the glTF file.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "BodyPlan.h"

namespace oob::character {

struct BakedBone {
    int bone = 0;
    std::vector<glm::quat> rotations;  // local to the parent bone, one per key
};

struct BakedClip {
    std::string name;
    bool loop = false;
    std::vector<float> times;
    std::vector<BakedBone> bones;         // only the bones the clip turns
    std::vector<glm::vec3> hipPositions;  // the root bone's local position, one per key
};

std::vector<BakedClip> PlayerClips(const BodyPlan& plan);

}  // namespace oob::character
