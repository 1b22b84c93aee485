// The glTF character reader on arbitrary bytes given as a .glb file. What it accepts is drawn with GPU
// skinning and sampled every frame, so everything its header promises is checked here.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FuzzScratch.h"
#include "platform/anim/CharacterModel.h"

namespace {

// Aborts instead of using assert, so the check holds in every build type and libFuzzer records the
// input as a crash.
void Require(bool condition) {
    if (!condition) std::abort();
}

bool Finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The four vertex arrays must run in parallel, one entry per position; colours may be missing
// altogether but never partial. Triangles are a flat index list in groups of three.
void CheckMesh(const oob::MeshData& mesh, std::size_t boneCount) {
    const std::size_t n = mesh.positions.size();
    Require(n > 0 && mesh.normals.size() == n && mesh.joints.size() == n && mesh.weights.size() == n);
    Require(mesh.colours.empty() || mesh.colours.size() == n);
    Require(!mesh.triangles.empty() && mesh.triangles.size() % 3 == 0);
    for (std::uint32_t index : mesh.triangles) Require(index < n);
    for (std::size_t v = 0; v < n; ++v) {
        float sum = 0;
        for (int k = 0; k < 4; ++k) {
            const float weight = mesh.weights[v][k];
            Require(std::isfinite(weight) && weight >= 0.0f);
            // A slot with zero weight adds nothing to the skinned vertex, so its joint index may
            // be anything; only slots that count must name a real bone.
            if (weight > 0.0f) Require(mesh.joints[v][k] < boneCount);
            sum += weight;
        }
        Require(std::fabs(sum - 1.0f) <= 2 * oob::CharacterModel::kWeightTolerance);
    }
}

void CheckClip(const oob::AnimationClip& clip, std::size_t boneCount) {
    Require(std::isfinite(clip.duration) && clip.duration >= 0.0f);
    for (const oob::BoneChannels& channel : clip.channels) {
        Require(channel.bone >= 0 && static_cast<std::size_t>(channel.bone) < boneCount);
        for (const auto* times : {&channel.rotation.times, &channel.translation.times}) {
            // Key times must rise strictly: 0.5 followed by 0.5 fails. An empty or single-key
            // track passes because the loop starts at 1.
            for (std::size_t i = 1; i < times->size(); ++i) Require((*times)[i - 1] < (*times)[i]);
        }
        Require(channel.rotation.times.size() == channel.rotation.values.size());
        Require(channel.translation.times.size() == channel.translation.values.size());
    }
    std::vector<oob::BonePose> pose(boneCount);
    // Samples before the start, at it, inside, at the end and past it. The pose is not inspected;
    // a crash or sanitizer report is the failure looked for.
    for (float t : {-1.0f, 0.0f, clip.duration * 0.37f, clip.duration, clip.duration + 1.0f}) {
        clip.Sample(t, pose);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    oob::CharacterFileError error;
    const auto model = oob::CharacterModel::Load(oob::fuzz::WriteScratch("input.glb", data, size), &error);
    if (!model) {
        Require(!error.message.empty());
        return 0;
    }
    const auto& bones = model->Bones();
    Require(!bones.empty() && bones.size() <= oob::CharacterModel::kMaxBones);
    Require(bones[0].parent == -1);
    for (std::size_t i = 0; i < bones.size(); ++i) {
        // Looking a name up must lead back to the same index, so two bones sharing a name fail
        // here.
        Require(model->BoneIndex(bones[i].name) == static_cast<int>(i));
        // Parents come before their children, which rules out cycles and leaves bone 0 as the only
        // root.
        if (i > 0) Require(bones[i].parent >= 0 && bones[i].parent < static_cast<int>(i));
        Require(Finite(bones[i].position) && Finite(bones[i].scale));
    }
    Require(model->Mesh() != nullptr);
    CheckMesh(*model->Mesh(), bones.size());
    for (const oob::AnimationClip& clip : model->Clips()) {
        // Compares addresses, so the lookup must return the model's own clip, and a duplicate clip
        // name fails.
        Require(model->FindClip(clip.name) == &clip);
        CheckClip(clip, bones.size());
    }
    return 0;
}
