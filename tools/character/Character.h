// The generated player: its body plan, the skinned mesh made from it (normals from the field, vertex
// colours, at most two bone weights a vertex) and the two files the game reads, written byte for byte
// the same on every run. oobleck_character calls it; the anim tests compare its output with the committed
// files.
#pragma once

#include <filesystem>
#include <string>

#include "BodyPlan.h"
#include "Clips.h"
#include "platform/render/MeshData.h"

namespace oob::character {

struct Character {
    BodyPlan plan;
    MeshData mesh;  // positions, normals, colours, joints (plan bone indices), weights, triangles
    std::vector<BakedClip> clips;

    static Character Player();
};

// Skin weights from each vertex's distance to the bones' segments, falling off smoothly: the two
// strongest, less the third's share so that no crease shows where the second and third trade places,
// normalised (the shaders skin with two).
void ComputeWeights(const BodyPlan& plan, MeshData& mesh);

// The glTF binary: the mesh, a skin with inverse bind matrices, the bone nodes with rest TRS and the
// clips as animations (LINEAR keys; looping ones marked "loop": true in their extras).
bool WriteGlb(const Character& character, const std::filesystem::path& file, std::string* error);
// The ragdoll description (a RagdollDescription data asset) of the character's bones.
bool WriteRagdoll(const Character& character, const std::filesystem::path& file, std::string* error);

}  // namespace oob::character
