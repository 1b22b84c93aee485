/*
 * Finds or makes the GPU mesh for what a holder shows, trying its custom mesh, then its shared
 * one, then the named primitive. Custom and shared entries are keyed by address and carry a weak
 * reference that reveals when the address now belongs to something else. Returned pointers belong
 * to the cache, and a later rebuild or DropUnused can end them.
 */
#include "platform/render/MeshCache.h"

#include "platform/core/Log.h"
#include "platform/render/MeshHolder.h"
#include "platform/render/ShadowProxy.h"

namespace oob {

const GpuMesh* MeshCache::For(const MeshHolder& holder) {
    if (const MeshData* data = holder.CustomMesh()) {
        Custom& entry = _custom[&holder];
        // A new entry's empty token counts as expired, so the first call takes the upload path
        // too.
        const bool stale = entry.token.expired() || entry.token.lock() != holder.Token().lock();
        if (stale || entry.revision != holder.CustomRevision() || !entry.mesh) {
            entry.token = holder.Token();
            entry.revision = holder.CustomRevision();
            // The same holder with the same counts is a mesh rebuilt in place: overwrite, never reallocate.
            if (stale || !entry.mesh || !entry.mesh->Update(*data))
                entry.mesh = data->triangles.empty() ? nullptr : std::make_unique<GpuMesh>(*data, true);
        }
        return entry.mesh.get();
    }
    if (holder.SharedMesh()) return For(holder.SharedMesh());
    if (auto found = _primitives.find(holder.mesh); found != _primitives.end()) return found->second.get();
    // Remembering the failed name keeps the log to one line instead of one per call.
    if (_unknown.count(holder.mesh)) return nullptr;
    auto data = MeshHolder::MakePrimitive(holder.mesh);
    if (!data) {
        Log::Format("render: no mesh '{}' (the primitives are box, capsule, sphere, cylinder, plane)",
                    holder.mesh);
        _unknown.insert(holder.mesh);
        return nullptr;
    }
    auto [it, inserted] = _primitives.emplace(holder.mesh, std::make_unique<GpuMesh>(*data));
    return it->second.get();
}

const GpuMesh* MeshCache::For(const std::shared_ptr<const MeshData>& data) {
    if (!data || data->triangles.empty()) return nullptr;
    Shared& entry = _shared[data.get()];
    if (entry.data.lock() != data || !entry.mesh) {
        entry.data = data;
        entry.mesh = std::make_unique<GpuMesh>(*data);
        entry.shadow.reset();
        entry.shadowCell = 0;
    }
    return entry.mesh.get();
}

const GpuMesh* MeshCache::ShadowFor(const std::shared_ptr<const MeshData>& data, float cell) {
    // Must run first: it creates or refreshes the entry read next.
    if (!For(data)) return nullptr;
    Shared& entry = _shared[data.get()];
    if (entry.shadowCell != cell) {
        entry.shadowCell = cell;
        const MeshData proxy = ShadowProxy(*data, cell);
        // A stand-in that keeps most of the triangles only adds a mesh to keep.
        entry.shadow = proxy.TriangleCount() > 0 && proxy.TriangleCount() * 2 < data->TriangleCount()
                           ? std::make_unique<GpuMesh>(proxy)
                           : nullptr;
    }
    return entry.shadow.get();
}

// Primitives stay for the cache's lifetime.
void MeshCache::DropUnused() {
    std::erase_if(_custom, [](const auto& entry) { return entry.second.token.expired(); });
    std::erase_if(_shared, [](const auto& entry) { return entry.second.data.expired(); });
}

}  // namespace oob
