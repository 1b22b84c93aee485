#version 430
// The fluid surface's kernel: every grid point eases toward a soft dent under the contact with a raised
// rim around it, scaled by WaveScale, so the surface sags and follows like thick goo and settles flat as
// WaveScale falls. A point reads only itself and the parameters: no races, and the C++ twin
// (src/platform/compute/FluidKernel.cpp) computes the same numbers. Keep the two in step.
// kernel: Calculate
layout(local_size_x = 16, local_size_y = 1, local_size_z = 1) in;

struct Point {
    float x;
    float y;
    float z;
};
layout(std430, binding = 0) buffer Verticles {
    Point points[];
};

uniform int RowCount;       // points along the pool in one column
uniform vec4 ContactPoint;  // surface-local
uniform vec4 Scale;         // the pool's box in world units
uniform float DeltaTime;
uniform float WaveScale;
uniform float DeltaHeight;  // box centre minus contact height, world units

const float kDent = 0.30;        // world units deep with the contact on the top
const float kDentSunk = 0.35;    // more when the contact has sunk a unit
const float kRadius = 0.70;
const float kRadiusSunk = 0.35;
const float kRimAt = 1.7;        // rim crest, in dent radii
const float kRimWidth = 0.50;
const float kRim = 0.10;
const float kEdgeFade = 0.35;    // world units from the box's side where the waves die out
const float kStiffness = 7.0;    // 1/s: how fast the goo follows its target shape
const float kReach = 2.0;        // the dent ends kReach radii out, the rim kReach widths past its crest

float Bump(float x) {
    float f = 1.0 - x * 0.25;
    return f * f * f;
}

void main() {
    uint id = gl_GlobalInvocationID.x;
    uint count = uint(points.length());
    if (id >= count || RowCount < 2 || WaveScale == 0.0) return;
    uint rows = uint(RowCount);
    uint column = id / rows;
    uint row = id - column * rows;
    uint columns = count / rows;
    // The side walls hang from the four corners.
    if ((column == 0u || column + 1u >= columns) && (row == 0u || row + 1u == rows)) return;

    Point p = points[id];
    float dx = (p.x - ContactPoint.x) * Scale.x;
    float dz = (p.z - ContactPoint.z) * Scale.z;
    float d2 = dx * dx + dz * dz;
    float sunk = clamp(DeltaHeight + 0.5 * Scale.y, 0.0, 1.0);
    float radius = kRadius + kRadiusSunk * sunk;
    float crest = kRimAt * radius;
    float reach = crest + kReach * kRimWidth;
    float invRadius2 = 1.0 / (radius * radius);
    float invWidth2 = 1.0 / (kRimWidth * kRimWidth);
    // Dent and rim are bell-shaped bumps, (1 - x/4)^3 of the squared distance in radii or widths: close to
    // a Gaussian, flat at their ends with no cut, and cheap enough for the CPU twin's frame budget.
    float shape = 0.0;
    if (d2 < reach * reach) {
        float a = d2 * invRadius2;
        if (a < kReach * kReach) shape -= (kDent + kDentSunk * sunk) * Bump(a);
        float fromCrest = sqrt(d2) - crest;
        float b = fromCrest * fromCrest * invWidth2;
        if (b < kReach * kReach) shape += kRim * Bump(b);
        float edge = min(min(p.x + 0.5, 0.5 - p.x) * Scale.x, min(p.z + 0.5, 0.5 - p.z) * Scale.z);
        shape *= clamp(edge / kEdgeFade, 0.0, 1.0);
    }
    float target = 0.5 + WaveScale * shape / max(Scale.y, 0.0001);
    float ease = 1.0 - exp(-kStiffness * clamp(DeltaTime, 0.0, 1.0));  // the same for every point
    points[id].y = p.y + (target - p.y) * ease;
}
