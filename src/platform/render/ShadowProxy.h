// A coarse stand-in for a skinned mesh in the sun's depth pass: its vertices gathered into cubes of one
// cell, per strongest bone, so the shadow keeps the shape while the rasteriser sets up a fraction of the
// triangles. The MeshCache makes one per character mesh when it uploads it.
#pragma once

#include "platform/render/MeshData.h"

namespace oob {

// Positions, joints and weights only (what the depth pass reads). A vertex of the result sits at the
// mean of the vertices it gathers and is skinned as the one of them nearest that mean, so it bends
// with its part; triangles that shrink to a line or a point are gone, and parts thinner than a cell
// fold flat (a face and its reverse cancel where they match). A closed mesh gives a closed one (GpuMesh::IsClosed). Meshes without bones
// are gathered as one part.
MeshData ShadowProxy(const MeshData& mesh, float cell);

}  // namespace oob
