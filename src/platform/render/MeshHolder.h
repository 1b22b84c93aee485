// Which mesh its object shows: a built-in primitive by name ("box", "capsule", "sphere", "cylinder",
// "plane"), or a mesh that code builds and replaces (the fluid surface). A MeshRenderer on the same
// object draws it; the SceneRenderer uploads it once per shape or per change.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/MeshData.h"

namespace oob {

class MeshHolder : public Component {
public:
    using Component::Component;

    // A primitive's name; other names are kept for mesh files, which nothing loads yet.
    std::string mesh = "box";

    template <class F>
    static void Describe(F& f) {
        f.Field("mesh", &MeshHolder::mesh);
    }

    static bool IsPrimitive(std::string_view name);
    static const std::vector<std::string>& PrimitiveNames();
    // Null for a name that is not a primitive.
    static std::unique_ptr<MeshData> MakePrimitive(std::string_view name);

    // Code's own mesh, drawn instead of `mesh`; every call counts as a change to upload.
    void SetCustomMesh(MeshData data);
    void ClearCustomMesh();
    // For a mesh rebuilt every frame: change the custom mesh in place, then MarkCustomMeshChanged.
    // Same vertex and index counts are uploaded into the same GPU buffers.
    MeshData* EditCustomMesh() { return _custom.get(); }
    void MarkCustomMeshChanged() { ++_revision; }
    const MeshData* CustomMesh() const { return _custom.get(); }
    std::uint64_t CustomRevision() const { return _revision; }

    // A mesh other holders show too (every still pool of one size), drawn while there is no custom mesh
    // and uploaded once for all of them; null for none.
    void SetSharedMesh(std::shared_ptr<const MeshData> data) { _shared = std::move(data); }
    const std::shared_ptr<const MeshData>& SharedMesh() const { return _shared; }
    // What is drawn of code's meshes: the custom one, else the shared one, else null.
    const MeshData* ShownMesh() const { return _custom ? _custom.get() : _shared.get(); }

private:
    std::unique_ptr<MeshData> _custom;
    std::shared_ptr<const MeshData> _shared;
    std::uint64_t _revision = 0;
};

}  // namespace oob
