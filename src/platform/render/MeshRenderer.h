// Draws its object's MeshHolder mesh with a material from content (materials/*.json). Gameplay that
// changes colours of one object only asks MaterialForWrite(), which copies the shared material on first
// use, so the asset and every other renderer keep theirs. The SceneRenderer draws it while active.
#pragma once

#include <glm/mat4x4.hpp>
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/Material.h"
#include "platform/render/MeshData.h"

namespace oob {

class MeshRenderer : public Component {
public:
    using Component::Component;

    template <class F>
    static void Describe(F& f) {
        f.Field("material", &MeshRenderer::_material);
        f.Field("castShadows", &MeshRenderer::castShadows);
    }

    // Drawn into the sun's shadow map (opaque materials only).
    bool castShadows = false;

    // What it draws: its own copy once one was made, else the shared material, in the colours of the
    // level's look when the material names a palette role (RenderSettings::Look()). Null draws nothing.
    const std::shared_ptr<Material>& SharedMaterial() const;
    // Gives it another material (a copy gameplay made, another asset); a previous own copy is dropped.
    void SetSharedMaterial(std::shared_ptr<Material> material) { _material = std::move(material); }
    // This renderer's own material, copied from the shared one on first call; null without a material.
    Material* MaterialForWrite();
    bool HasOwnMaterial() const { return _material && _material == _own; }

    // A skinned renderer (anim/) draws this mesh instead of its object's MeshHolder, bent by the matrices
    // SkinPose gives (mesh space to world space, one per bone); false there draws nothing this frame.
    virtual std::shared_ptr<const MeshData> SkinnedMesh() const { return nullptr; }
    virtual bool SkinPose(std::vector<glm::mat4>& /*out*/) const { return false; }

private:
    std::shared_ptr<Material> _material;
    std::shared_ptr<Material> _own;
    mutable std::shared_ptr<Material> _recoloured;  // the look's copy of _material, last asked for
};

}  // namespace oob
