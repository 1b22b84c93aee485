// One animation clip of a character file: per-bone rotation and translation keys, sampled linearly
// (rotations by slerp). CharacterModel holds the clips it read; AnimationPlayer samples and blends them.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

namespace oob {

// A bone's local position and rotation; bones a clip leaves alone keep their rest values.
struct BonePose {
    glm::vec3 position{0};
    glm::quat rotation{1, 0, 0, 0};
};

template <class V>
struct KeyTrack {
    std::vector<float> times;  // strictly increasing, seconds
    std::vector<V> values;     // one per time
    bool Empty() const { return times.empty(); }
};

struct BoneChannels {
    int bone = -1;  // index into CharacterModel::Bones()
    KeyTrack<glm::quat> rotation;
    KeyTrack<glm::vec3> translation;
};

class AnimationClip {
public:
    std::string name;
    bool looping = false;
    float duration = 0;  // the last key time of any channel
    std::vector<BoneChannels> channels;

    // Overwrites the animated bones of pose (indexed like CharacterModel::Bones()) with their value at
    // time t; t is clamped to [0, duration] (wrapping is the caller's choice).
    void Sample(float t, std::vector<BonePose>& pose) const;

    static glm::vec3 SampleTrack(const KeyTrack<glm::vec3>& track, float t);
    static glm::quat SampleTrack(const KeyTrack<glm::quat>& track, float t);
};

}  // namespace oob
