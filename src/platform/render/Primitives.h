// Built-in meshes for scene objects that name a primitive shape; Y is up, centred on the origin.
// Sizes follow the usual collider conventions so a unit-scaled shape matches its unit-scaled collider.
#pragma once

#include "platform/render/MeshData.h"

namespace oob {

MeshData BoxMesh();                                      // edge 1
MeshData PlaneMesh(int subdivisions = 1);                // 1 x 1 in XZ, facing +Y
MeshData SphereMesh(int segments = 24, int rings = 16);  // diameter 1
// 16 sides: a coin, the busiest user, is at most ~40 px across at phone size, where a 16-gon's rim
// strays a third of a pixel from the circle; 24 cost half as many triangles again.
MeshData CylinderMesh(int segments = 16, float radius = 0.5f, float height = 2.0f);
MeshData CapsuleMesh(int segments = 24, int capRings = 8, float radius = 0.5f, float height = 2.0f);

}  // namespace oob
