// Internal to CharacterModel::Load: turns a parsed glTF document into the model, with a located error
// for the first thing the game cannot use.
#pragma once

#include <tiny_gltf.h>

#include "platform/anim/CharacterModel.h"

namespace oob {

class CharacterReader {
public:
    explicit CharacterReader(const tinygltf::Model& gltf) : _gltf(gltf) {}
    std::shared_ptr<CharacterModel> Read(CharacterFileError* error);

private:
    bool Fail(std::string pointer, std::string message);
    // Reads count x components values of an accessor as floats (normalised integers scaled to 0..1).
    bool ReadFloats(int accessor, const std::string& at, int type, std::vector<float>& out);
    bool ReadInts(int accessor, const std::string& at, int type, std::vector<std::uint32_t>& out);
    const unsigned char* Locate(int accessor, const std::string& at, int type, std::size_t& stride,
                                std::size_t& elementSize);
    bool ReadBones(CharacterModel& model, std::vector<int>& jointToBone);
    bool ReadMesh(CharacterModel& model, const std::vector<int>& jointToBone);
    bool ReadClips(CharacterModel& model);
    bool ReadClip(int index, CharacterModel& model);

    const tinygltf::Model& _gltf;
    CharacterFileError _error;
    int _skin = -1;
    std::vector<int> _boneOfNode;  // by glTF node, -1 for nodes that are no bone
};

}  // namespace oob
