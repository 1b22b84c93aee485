// GPU copies of the meshes MeshHolders show: one per primitive shape, shared by every holder naming it,
// and one per holder with a custom mesh, uploaded again when it changes and dropped once the holder is
// gone. Owned by the SceneRenderer, so it lives inside the GL context.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>

#include "platform/render/GpuMesh.h"

namespace oob {

class MeshHolder;

class MeshCache {
public:
    // Null when there is nothing to draw: an unknown name (said once in the log) or an empty mesh.
    const GpuMesh* For(const MeshHolder& holder);
    // A shared mesh asset (a character's skin): uploaded once, dropped once the asset is gone.
    const GpuMesh* For(const std::shared_ptr<const MeshData>& data);
    // Its coarse stand-in for the shadow pass (ShadowProxy at this cell), made with it; null when that
    // would save too little to be worth a mesh of its own.
    const GpuMesh* ShadowFor(const std::shared_ptr<const MeshData>& data, float cell);
    // Frees the custom meshes of destroyed holders; the SceneRenderer calls it once a frame.
    void DropUnused();
    std::size_t CustomCount() const { return _custom.size(); }

private:
    struct Custom {
        std::weak_ptr<char> token;  // the holder's lifetime: an address may be reused after it dies
        std::uint64_t revision = 0;
        std::unique_ptr<GpuMesh> mesh;
    };

    std::map<std::string, std::unique_ptr<GpuMesh>, std::less<>> _primitives;
    std::set<std::string, std::less<>> _unknown;
    std::unordered_map<const MeshHolder*, Custom> _custom;
    struct Shared {
        std::weak_ptr<const MeshData> data;
        std::unique_ptr<GpuMesh> mesh;
        std::unique_ptr<GpuMesh> shadow;
        float shadowCell = 0;  // the cell shadow was made at; 0 before it was
    };
    std::unordered_map<const MeshData*, Shared> _shared;
};

}  // namespace oob
