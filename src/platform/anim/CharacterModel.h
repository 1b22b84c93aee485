// A character read from a glTF binary under content/characters/: its skinned mesh, its bones with
// their rest pose and inverse bind matrices, and its animation clips. The content loader reads each file once
// (--check reads them all); Skeleton builds bone objects from it and SkinnedMeshRenderer draws its mesh.
#pragma once

#include <cstdint>
#include <filesystem>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/render/MeshData.h"

namespace oob {

// Where a file went wrong: a JSON pointer into the glTF document ("/skins/0/joints/3"), empty for a
// fault of the whole file, and what is wrong.
struct CharacterFileError {
    std::string pointer;
    std::string message;
};

struct CharacterBone {
    std::string name;
    int parent = -1;  // index into Bones(), always lower than the bone's own; -1 for the root
    // Rest pose, local to the parent bone (the root's is local to the skeleton's holder).
    glm::vec3 position{0};
    glm::quat rotation{1, 0, 0, 0};
    glm::vec3 scale{1};
    // Mesh space to this bone's space in the rest pose.
    glm::mat4 inverseBind{1};
};

class CharacterModel {
public:
    // At most this many bones: the lit shader's bone array holds no more.
    static constexpr std::size_t kMaxBones = 32;
    static constexpr float kWeightTolerance = 1e-3f;
    // A larger file is refused before it is read.
    static constexpr std::uintmax_t kMaxFileBytes = 16u << 20;

    // Null with *error set when the file is unreadable or breaks what the game needs: one mesh with
    // indexed triangles, POSITION, NORMAL, JOINTS_0 and WEIGHTS_0 (COLOR_0 optional), one skin whose
    // joints form one tree of at most kMaxBones uniquely named nodes, weights of each vertex summing to 1
    // (within kWeightTolerance) on valid joints; animations, when there are any, uniquely named, whose
    // channels turn or move bones with LINEAR keys at increasing times.
    static std::shared_ptr<CharacterModel> Load(const std::filesystem::path& file, CharacterFileError* error);

    // The bones as one listing: the root, then its descendants depth first in hierarchy order (the
    // glTF children order). Index k here is joint k of the mesh's JOINTS_0 and bone k of every
    // skeleton built from this model, whatever order the file lists the skin's joints in.
    const std::vector<CharacterBone>& Bones() const { return _bones; }
    // -1 when no bone has that name.
    int BoneIndex(std::string_view name) const;

    // Positions, normals, colours (white when the file has none), joints (indices into Bones()) and
    // weights, in the skin's bind pose. The shaders skin with two bones a vertex, so the file's up to
    // four come strongest first and only the first two weigh (summing to 1): what is drawn is what the
    // mesh says.
    const std::shared_ptr<const MeshData>& Mesh() const { return _mesh; }

    // The file's animations in file order; a clip loops when its glTF extras say "loop": true.
    const std::vector<AnimationClip>& Clips() const { return _clips; }
    // Null when the file has no clip of that name.
    const AnimationClip* FindClip(std::string_view name) const;
    // For characters put together in code (tests, tools); a clip of an existing name replaces it.
    void AddClip(AnimationClip clip);

private:
    friend class CharacterReader;
    std::vector<CharacterBone> _bones;
    std::shared_ptr<const MeshData> _mesh;
    std::vector<AnimationClip> _clips;
};

}  // namespace oob
