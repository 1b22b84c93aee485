#include "platform/compute/FluidKernel.h"

#include <algorithm>
#include <cmath>

namespace oob {

namespace {
// Same constants and the same float operations, in the same order, as fluid.comp.
constexpr float kDent = 0.30f;
constexpr float kDentSunk = 0.35f;
constexpr float kRadius = 0.70f;
constexpr float kRadiusSunk = 0.35f;
constexpr float kRimAt = 1.7f;
constexpr float kRimWidth = 0.50f;
constexpr float kRim = 0.10f;
constexpr float kEdgeFade = 0.35f;
constexpr float kStiffness = 7.0f;
}  // namespace

void FluidCalculate(const ComputeArgs& args) {
    std::span<float> points = args.Buffer("Verticles");
    const int rowCount = args.Int("RowCount");
    const glm::vec4 contact = args.Vector("ContactPoint");
    const glm::vec4 scale = args.Vector("Scale");
    const float deltaTime = args.Float("DeltaTime");
    const float waveScale = args.Float("WaveScale");
    const float deltaHeight = args.Float("DeltaHeight");
    if (rowCount < 2 || waveScale == 0.0f) return;

    const unsigned count = unsigned(points.size() / 3);
    const unsigned rows = unsigned(rowCount);
    const unsigned columns = count / rows;
    const float sunk = std::clamp(deltaHeight + 0.5f * scale.y, 0.0f, 1.0f);
    const float radius = kRadius + kRadiusSunk * sunk;
    const float ease = 1.0f - std::exp(-kStiffness * std::clamp(deltaTime, 0.0f, 1.0f));
    const unsigned last = std::min(args.invocations, count);
    for (unsigned id = 0; id < last; ++id) {
        const unsigned column = id / rows;
        const unsigned row = id - column * rows;
        if ((column == 0 || column + 1 >= columns) && (row == 0 || row + 1 == rows)) continue;
        float* p = &points[std::size_t(id) * 3];
        const float dx = (p[0] - contact.x) * scale.x;
        const float dz = (p[2] - contact.z) * scale.z;
        const float d2 = dx * dx + dz * dz;
        const float dent = -(kDent + kDentSunk * sunk) * std::exp(-d2 / (radius * radius));
        const float fromCrest = std::sqrt(d2) - kRimAt * radius;
        const float rim = kRim * std::exp(-(fromCrest * fromCrest) / (kRimWidth * kRimWidth));
        const float edge =
            std::min(std::min(p[0] + 0.5f, 0.5f - p[0]) * scale.x, std::min(p[2] + 0.5f, 0.5f - p[2]) * scale.z);
        const float fade = std::clamp(edge / kEdgeFade, 0.0f, 1.0f);
        const float target = 0.5f + waveScale * fade * (dent + rim) / std::max(scale.y, 0.0001f);
        p[1] = p[1] + (target - p[1]) * ease;
    }
}

}  // namespace oob
