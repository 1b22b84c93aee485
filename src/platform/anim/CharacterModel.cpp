#include "platform/anim/CharacterModel.h"

#include <tiny_gltf.h>

#include <exception>
#include <optional>

#include "platform/core/InputFile.h"

#include "platform/anim/CharacterReader.h"

namespace oob {
namespace {

// A character file carries its buffers inside: the loader may open no other file (it would read one
// whole, a FIFO included), and the model has no use for images, so none is decoded.
bool NoOtherFile(const std::string&, void*) { return false; }
std::string SamePath(const std::string& path, void*) { return path; }
bool RefuseRead(std::vector<unsigned char>*, std::string* err, const std::string& path, void*) {
    if (err) *err += "\"" + path + "\": a character file keeps its buffers inside, not in other files\n";
    return false;
}
bool RefuseWrite(std::string*, const std::string&, const std::vector<unsigned char>&, void*) { return false; }
bool SkipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int,
               void*) {
    return true;
}

}  // namespace

std::shared_ptr<CharacterModel> CharacterModel::Load(const std::filesystem::path& file,
                                                     CharacterFileError* error) {
    CharacterFileError ignored;
    if (!error) error = &ignored;
    std::string reason;
    const std::optional<std::string> bytes = ReadBoundedFile(file, reason, {kMaxFileBytes, false});
    if (!bytes) {
        *error = {"", reason};
        return nullptr;
    }
    tinygltf::TinyGLTF loader;
    loader.SetFsCallbacks({&NoOtherFile, &SamePath, &RefuseRead, &RefuseWrite, nullptr});
    loader.SetImageLoader(&SkipImage, nullptr);
    tinygltf::Model gltf;
    std::string err, warn;
    // From memory: the loader's own file reading has no bound and takes FIFOs. It throws on some damage
    // (out_of_range on a buffer of no bytes) rather than saying so.
    bool loaded = false;
    try {
        loaded = loader.LoadBinaryFromMemory(&gltf, &err, &warn, reinterpret_cast<const unsigned char*>(bytes->data()),
                                             static_cast<unsigned>(bytes->size()), file.parent_path().string());
    } catch (const std::exception& thrown) {
        err = thrown.what();
    }
    if (!loaded) {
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
