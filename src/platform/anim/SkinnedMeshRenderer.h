// Draws a character's mesh bent by a skeleton on the GPU (the lit shader, up to four weights a vertex).
// Bound to a root bone and its listing (root, then descendants depth first), which must match the
// character's bone order; PlayerRagdoll rebinds it between the animated and the ragdoll skeleton at run
// time with SetBones. Drawn by the SceneRenderer like a MeshRenderer, interpolated with its object's
// InterpolatedMotion; gameplay changes its colours through MaterialForWrite() as for any renderer.
#pragma once

#include <glm/mat4x4.hpp>
#include <memory>
#include <vector>

#include "platform/anim/CharacterModel.h"
#include "platform/core/Ref.h"
#include "platform/render/MeshRenderer.h"

namespace oob {

class SkinnedMeshRenderer : public MeshRenderer {
public:
    using MeshRenderer::MeshRenderer;

    std::shared_ptr<CharacterModel> character;

    template <class F>
    static void Describe(F& f) {
        MeshRenderer::Describe(f);
        f.Field("character", &SkinnedMeshRenderer::character);
        f.Field("skeleton", &SkinnedMeshRenderer::_skeleton);
    }

    // Binds to the authored skeleton holder's first child when first enabled, unless SetBones came first.
    void OnFirstEnabled() override;

    // Rebinds: bone k of the character's mesh now follows bones[k]. bones is rootBone's listing
    // (Skeleton::Listing); a list of another length than the character's bones draws nothing.
    void SetBones(SceneObject* rootBone, std::vector<Ref<SceneObject>> bones);
    SceneObject* RootBone() const { return _rootBone.Get(); }
    const std::vector<Ref<SceneObject>>& Bones() const { return _bones; }
    // Whether the mesh can be drawn: a character and a live bone for each of its bones.
    bool IsBound() const;

    // World matrix of bone k times its inverse bind matrix: mesh space to world space for what bone k
    // carries. False (and out unchanged) when not bound.
    bool SkinMatrices(std::vector<glm::mat4>& out) const;

    // For the SceneRenderer.
    std::shared_ptr<const MeshData> SkinnedMesh() const override;
    bool SkinPose(std::vector<glm::mat4>& out) const override { return SkinMatrices(out); }

private:
    Ref<SceneObject> _skeleton;  // authored holder whose first child is the root bone
    Ref<SceneObject> _rootBone;
    std::vector<Ref<SceneObject>> _bones;
};

}  // namespace oob
