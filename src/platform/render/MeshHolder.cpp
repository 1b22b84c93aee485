/*
 * Builds primitives by name and stores a holder's custom mesh. Each replacement or removal of that
 * mesh raises the revision, which MeshCache compares with the one it last uploaded.
 */
#include "platform/render/MeshHolder.h"

#include <algorithm>

#include "platform/render/Primitives.h"

namespace oob {

const std::vector<std::string>& MeshHolder::PrimitiveNames() {
    static const std::vector<std::string> names{"box", "capsule", "sphere", "cylinder", "plane"};
    return names;
}

bool MeshHolder::IsPrimitive(std::string_view name) {
    const auto& names = PrimitiveNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Builds a new mesh on each call and hands it to the caller. The names here must match
// PrimitiveNames, which IsPrimitive searches instead.
std::unique_ptr<MeshData> MeshHolder::MakePrimitive(std::string_view name) {
    if (name == "box") return std::make_unique<MeshData>(BoxMesh());
    if (name == "capsule") return std::make_unique<MeshData>(CapsuleMesh());
    if (name == "sphere") return std::make_unique<MeshData>(SphereMesh());
    if (name == "cylinder") return std::make_unique<MeshData>(CylinderMesh());
    if (name == "plane") return std::make_unique<MeshData>(PlaneMesh());
    return nullptr;
}

// Replaces the stored mesh, so pointers from EditCustomMesh or CustomMesh no longer hold
// afterwards.
void MeshHolder::SetCustomMesh(MeshData data) {
    _custom = std::make_unique<MeshData>(std::move(data));
    ++_revision;
}

void MeshHolder::ClearCustomMesh() {
    _custom.reset();
    ++_revision;
}

}  // namespace oob
