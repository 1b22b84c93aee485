/*
 * Pairs each bone of the character with a scene object by index and computes the matrices that
 * bend the mesh. The pairing comes from SetBones, called directly or by OnFirstEnabled, and is
 * tested again on each SkinMatrices call.
 */
#include "platform/anim/SkinnedMeshRenderer.h"

#include "platform/anim/Skeleton.h"
#include "platform/core/SceneObject.h"

namespace oob {

void SkinnedMeshRenderer::OnFirstEnabled() {
    if (_rootBone || !_skeleton || _skeleton->ChildCount() == 0) return;
    SceneObject& root = _skeleton->Child(0);
    SetBones(&root, Skeleton::Listing(root));
}

void SkinnedMeshRenderer::SetBones(SceneObject* rootBone, std::vector<Ref<SceneObject>> bones) {
    _rootBone = rootBone;
    _bones = std::move(bones);
}

bool SkinnedMeshRenderer::IsBound() const {
    // Only the length is compared, not names or order, so a differently ordered list would pass
    // and bend the mesh wrongly.
    if (!character || !character->Mesh() || _bones.size() != character->Bones().size()) return false;
    for (const Ref<SceneObject>& bone : _bones)
        if (!bone) return false;
    return true;
}

bool SkinnedMeshRenderer::SkinMatrices(std::vector<glm::mat4>& out) const {
    if (!IsBound()) return false;
    const auto& bones = character->Bones();
    out.resize(bones.size());
    // Right to left: the inverse bind takes a vertex from mesh space into the bone's space, then
    // the bone's current matrix takes it to the world.
    for (std::size_t k = 0; k < bones.size(); ++k) out[k] = _bones[k]->WorldMatrix() * bones[k].inverseBind;
    return true;
}

std::shared_ptr<const MeshData> SkinnedMeshRenderer::SkinnedMesh() const {
    return character ? character->Mesh() : nullptr;
}

}  // namespace oob
