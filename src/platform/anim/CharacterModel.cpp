/*
 * Loads a character from a glTF binary and finds its bones and clips by name. Load checks that the
 * file exists and parses, then CharacterReader turns the parsed document into the model or fills
 * in the error.
 */
#include "platform/anim/CharacterModel.h"

#include <tiny_gltf.h>

#include <fstream>

#include "platform/anim/CharacterReader.h"

namespace oob {

std::shared_ptr<CharacterModel> CharacterModel::Load(const std::filesystem::path& file,
                                                     CharacterFileError* error) {
    CharacterFileError ignored;
    // The caller may pass null; the code below then writes to a local error instead of testing
    // each time.
    if (!error) error = &ignored;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        *error = {"", "no such file"};
        return nullptr;
    }
    tinygltf::TinyGLTF loader;
    tinygltf::Model gltf;
    std::string err, warn;
    if (!loader.LoadBinaryFromFile(&gltf, &err, &warn, file.string())) {
        *error = {"", "not a readable glTF binary: " + (err.empty() ? std::string("unknown error") : err)};
        return nullptr;
    }
    return CharacterReader(gltf).Read(error);
}

int CharacterModel::BoneIndex(std::string_view name) const {
    for (std::size_t i = 0; i < _bones.size(); ++i)
        if (_bones[i].name == name) return int(i);
    return -1;
}

const AnimationClip* CharacterModel::FindClip(std::string_view name) const {
    for (const AnimationClip& clip : _clips)
        if (clip.name == name) return &clip;
    return nullptr;
}

// Replacing keeps the clip's address, but appending may move all clips and leave pointers from
// FindClip dangling.
void CharacterModel::AddClip(AnimationClip clip) {
    for (AnimationClip& existing : _clips)
        if (existing.name == clip.name) {
            existing = std::move(clip);
            return;
        }
    _clips.push_back(std::move(clip));
}

}  // namespace oob
