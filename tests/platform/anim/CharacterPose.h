// Helpers of the anim tests: the shipped character, its rest pose composed in world space, and skinning
// on the CPU with the shader's formula, to see what a pose does to the mesh.
#pragma once

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <vector>

#include "platform/anim/CharacterModel.h"

namespace oob::test {

inline std::shared_ptr<CharacterModel> ShippedCharacter() {
    CharacterFileError error;
    auto model = CharacterModel::Load(OOBLECK_SOURCE_CONTENT "/characters/player.glb", &error);
    EXPECT_TRUE(model) << error.pointer << ": " << error.message;
    return model;
}

inline glm::mat4 Trs(glm::vec3 position, glm::quat rotation, glm::vec3 scale) {
    return glm::scale(glm::translate(glm::mat4(1), position) * glm::mat4_cast(rotation), scale);
}

// World matrices of the bones with extra local rotations (by bone index) on top of the rest pose.
inline std::vector<glm::mat4> PoseWorld(const CharacterModel& model,
                                        const std::vector<glm::quat>& extra = {}) {
    std::vector<glm::mat4> world;
    for (std::size_t k = 0; k < model.Bones().size(); ++k) {
        const CharacterBone& bone = model.Bones()[k];
        const glm::quat turn = k < extra.size() ? extra[k] : glm::quat(1, 0, 0, 0);
        const glm::mat4 local = Trs(bone.position, bone.rotation * turn, bone.scale);
        world.push_back(bone.parent < 0 ? local : world[std::size_t(bone.parent)] * local);
    }
    return world;
}

inline std::vector<glm::vec3> SkinPositions(const CharacterModel& model,
                                            const std::vector<glm::mat4>& world) {
    const MeshData& mesh = *model.Mesh();
    std::vector<glm::vec3> out;
    for (std::size_t v = 0; v < mesh.positions.size(); ++v) {
        glm::mat4 skin(0);
        for (int i = 0; i < 4; ++i) {
            const std::size_t j = mesh.joints[v][i];
            skin += mesh.weights[v][i] * (world[j] * model.Bones()[j].inverseBind);
        }
        out.push_back(glm::vec3(skin * glm::vec4(mesh.positions[v], 1)));
    }
    return out;
}

}  // namespace oob::test
