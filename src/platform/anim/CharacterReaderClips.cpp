// CharacterReader's reading of the glTF animations into AnimationClips.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/anim/CharacterReader.h"

namespace oob {

// Takes the animations in file order and stops at the first one refused, so after false the model
// holds the clips that came before it.
bool CharacterReader::ReadClips(CharacterModel& model) {
    std::set<std::string> names;
    for (std::size_t a = 0; a < _gltf.animations.size(); ++a) {
        const std::string& name = _gltf.animations[a].name;
        if (name.empty()) return Fail(fmt::format("/animations/{}/name", a), "a clip needs a name");
        // Clips are looked up by name (FindClip), so a name has to pick out one clip.
        if (!names.insert(name).second)
            return Fail(fmt::format("/animations/{}/name", a),
                        fmt::format("clip name \"{}\" used twice", name));
        if (!ReadClip(int(a), model)) return false;
    }
    return true;
}

// Fills a local clip and moves it into the model at the very end, so a bad channel leaves no
// half-read clip behind. _boneOfNode must be filled first: while it is empty, every channel is
// refused as not being on a bone.
bool CharacterReader::ReadClip(int index, CharacterModel& model) {
    const tinygltf::Animation& animation = _gltf.animations[std::size_t(index)];
    const std::string at = fmt::format("/animations/{}", index);
    AnimationClip clip;
    clip.name = animation.name;
    if (animation.extras.Has("loop")) {
        const tinygltf::Value& loop = animation.extras.Get("loop");
        if (!loop.IsBool()) return Fail(at + "/extras/loop", "expected true or false");
        clip.looping = loop.Get<bool>();
    }
    if (animation.channels.empty()) return Fail(at + "/channels", "the clip has no channels");
    std::set<std::pair<int, std::string>> seen;
    for (std::size_t c = 0; c < animation.channels.size(); ++c) {
        const tinygltf::AnimationChannel& channel = animation.channels[c];
        const std::string where = fmt::format("{}/channels/{}", at, c);
        const int node = channel.target_node;
        // The first two tests keep the third inside the table, where -1 marks a node that is no
        // bone.
        if (node < 0 || std::size_t(node) >= _boneOfNode.size() || _boneOfNode[std::size_t(node)] < 0)
            return Fail(where + "/target/node", fmt::format("node {} is not a bone of the skin", node));
        const bool rotation = channel.target_path == "rotation";
        if (!rotation && channel.target_path != "translation")
            return Fail(
                where + "/target/path",
                fmt::format("\"{}\": only rotation and translation are animated", channel.target_path));
        // One node may have both a rotation and a translation channel, but a second of the same
        // kind would append its keys after the first one's and break the increasing order of
        // times.
        if (!seen.emplace(node, channel.target_path).second)
            return Fail(where, fmt::format("a second {} channel of bone \"{}\"", channel.target_path,
                                           _gltf.nodes[std::size_t(node)].name));
        if (channel.sampler < 0 || std::size_t(channel.sampler) >= animation.samplers.size())
            return Fail(where + "/sampler", fmt::format("sampler {} does not exist", channel.sampler));
        const tinygltf::AnimationSampler& sampler = animation.samplers[std::size_t(channel.sampler)];
        const std::string samplerAt = fmt::format("{}/samplers/{}", at, channel.sampler);
        if (sampler.interpolation != "LINEAR")
            return Fail(samplerAt + "/interpolation",
                        fmt::format("\"{}\": only LINEAR keys are played", sampler.interpolation));
        std::vector<float> times, values;
        if (!ReadFloats(sampler.input, samplerAt + "/input", TINYGLTF_TYPE_SCALAR, times) ||
            !ReadFloats(sampler.output, samplerAt + "/output",
                        rotation ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3, values))
            return false;
        const std::size_t width = rotation ? 4 : 3;
        if (times.empty()) return Fail(samplerAt + "/input", "no keys");
        // Ten rotation keys need 40 floats; 36 would be reported as 9 values for 10 key times.
        if (values.size() != times.size() * width)
            return Fail(samplerAt + "/output",
                        fmt::format("{} values for {} key times", values.size() / width, times.size()));
        // The increase is strict because two keys at the same time would leave a span of no length
        // to interpolate over. It also makes the last time the channel's end, which the duration
        // below relies on.
        for (std::size_t k = 0; k < times.size(); ++k)
            if (times[k] < 0 || (k > 0 && times[k] <= times[k - 1]))
                return Fail(
                    fmt::format("/accessors/{}", sampler.input),
                    fmt::format("key time {} is {}: times start at 0 or later and increase", k, times[k]));

        // Rotation and translation of a bone arrive as separate channels, in either order, and
        // share one entry of the clip.
        auto bone = std::find_if(clip.channels.begin(), clip.channels.end(), [&](const BoneChannels& b) {
            return b.bone == _boneOfNode[std::size_t(node)];
        });
        if (bone == clip.channels.end()) {
            clip.channels.push_back({});
            // Fetched again because push_back may move the storage and invalidate the old
            // iterator.
            bone = clip.channels.end() - 1;
            bone->bone = _boneOfNode[std::size_t(node)];
        }
        for (std::size_t k = 0; k < times.size(); ++k) {
            // Key 2 of a rotation starts at float 8, key 2 of a translation at float 6.
            const float* v = &values[k * width];
            if (rotation) {
                // glTF stores x, y, z, w while this constructor takes w first.
                const glm::quat q(v[3], v[0], v[1], v[2]);
                // Normalising a quaternion of almost no length would give NaN or a random turn;
                // the others are scaled to unit length below.
                if (glm::length(q) < 1e-3f)
                    return Fail(fmt::format("/accessors/{}", sampler.output),
                                fmt::format("key {} is not a rotation", k));
                bone->rotation.times.push_back(times[k]);
                bone->rotation.values.push_back(glm::normalize(q));
            } else {
                bone->translation.times.push_back(times[k]);
                bone->translation.values.emplace_back(v[0], v[1], v[2]);
            }
        }
        // The longest channel decides: channels ending at 1.0 and 1.5 seconds give 1.5.
        clip.duration = std::max(clip.duration, times.back());
    }
    model._clips.push_back(std::move(clip));
    return true;
}

}  // namespace oob
