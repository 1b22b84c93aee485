/*
 * Turns key tracks into bone poses for one moment. Sample clamps the time and passes over empty
 * tracks, which Locate could not handle as it reads the first and last key; SampleTrack then mixes
 * the two keys that Locate finds.
 */
#include "platform/anim/AnimationClip.h"

#include <algorithm>

namespace oob {

namespace {

// The key at or before t and the fraction towards the next one.
template <class V>
std::size_t Locate(const KeyTrack<V>& track, float t, float& fraction) {
    fraction = 0;
    if (t <= track.times.front()) return 0;
    if (t >= track.times.back()) return track.times.size() - 1;
    // With keys at 0, 1 and 3 and t 2, the next key is index 2, so k is 1 and the fraction 0.5.
    const auto next = std::upper_bound(track.times.begin(), track.times.end(), t);
    const std::size_t k = std::size_t(next - track.times.begin()) - 1;
    fraction = (t - track.times[k]) / (track.times[k + 1] - track.times[k]);
    return k;
}

}  // namespace

glm::vec3 AnimationClip::SampleTrack(const KeyTrack<glm::vec3>& track, float t) {
    float f;
    const std::size_t k = Locate(track, t, f);
    // A zero fraction also marks the last key, where k + 1 would be past the end.
    if (f <= 0) return track.values[k];
    return glm::mix(track.values[k], track.values[k + 1], f);
}

glm::quat AnimationClip::SampleTrack(const KeyTrack<glm::quat>& track, float t) {
    float f;
    const std::size_t k = Locate(track, t, f);
    if (f <= 0) return track.values[k];
    // glm::slerp takes the short way round, as glTF's spherical interpolation does.
    return glm::normalize(glm::slerp(track.values[k], track.values[k + 1], f));
}

void AnimationClip::Sample(float t, std::vector<BonePose>& pose) const {
    t = std::clamp(t, 0.0f, duration);
    for (const BoneChannels& channel : channels) {
        // Channels for bones the pose does not have are skipped.
        if (channel.bone < 0 || std::size_t(channel.bone) >= pose.size()) continue;
        BonePose& bone = pose[std::size_t(channel.bone)];
        if (!channel.rotation.Empty()) bone.rotation = SampleTrack(channel.rotation, t);
        if (!channel.translation.Empty()) bone.position = SampleTrack(channel.translation, t);
    }
}

}  // namespace oob
