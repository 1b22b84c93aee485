/*
 * Presses a dent with a raised rim into a grid of points around a contact, easing each height
 * towards its target. The constants and the contact's depth fix the radii once, then a single pass
 * over the ids changes only the y of each point. Heights carry over from one dispatch to the next
 * in the buffer, so the surface approaches its shape over several frames and settles back to 0.5
 * where nothing presses.
 */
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
// Counted in radii for the dent and in rim widths for the rim. Its square, 4, is where Bump falls
// to 0.
constexpr float kReach = 2.0f;

// Takes a squared distance: 1 at 0, about 0.42 at 1 and 0 at 4. Past 4 it turns negative, so
// callers test the range first.
float Bump(float x) {
    const float f = 1.0f - x * 0.25f;
    return f * f * f;
}
}  // namespace

void FluidCalculate(const ComputeArgs& args) {
    std::span<float> points = args.Buffer("Verticles");
    const int rowCount = args.Int("RowCount");
    const glm::vec4 contact = args.Vector("ContactPoint");
    const glm::vec4 scale = args.Vector("Scale");
    const float deltaTime = args.Float("DeltaTime");
    const float waveScale = args.Float("WaveScale");
    const float deltaHeight = args.Float("DeltaHeight");
    // Leaves the points as they are; this also keeps a row count of 0 out of the division below.
    if (rowCount < 2 || waveScale == 0.0f) return;

    const unsigned count = unsigned(points.size() / 3);
    const unsigned rows = unsigned(rowCount);
    const unsigned columns = count / rows;
    // With scale.y 1, a deltaHeight of -0.5 or less gives 0, 0 gives 0.5, and 0.5 or more gives 1.
    const float sunk = std::clamp(deltaHeight + 0.5f * scale.y, 0.0f, 1.0f);
    const float radius = kRadius + kRadiusSunk * sunk;
    const float crest = kRimAt * radius;
    // At sunk 0 the radius is 0.7, the crest lies at 1.19 and the reach is 2.19. The dent ends at
    // two radii, 1.4, so this one limit covers both shapes; at sunk 1 it is 2.1 against 2.785.
    const float reach = crest + kReach * kRimWidth;
    const float invRadius2 = 1.0f / (radius * radius);
    const float invWidth2 = 1.0f / (kRimWidth * kRimWidth);
    // Exponential easing depends on elapsed time, not on the number of steps: towards a fixed
    // target, two steps of 0.1 s end where one of 0.2 s does. A step of 0 moves nothing.
    const float ease = 1.0f - std::exp(-kStiffness * std::clamp(deltaTime, 0.0f, 1.0f));
    // Whole thread groups can run past the points: 121 points in groups of 64 give 128 ids, and
    // the last 7 are dropped here.
    const unsigned last = std::min(args.invocations, count);
    // Column by column rather than dividing each id: the same points in the same order as the GPU's ids.
    for (unsigned column = 0, id = 0; id < last; ++column) {
        for (unsigned row = 0; row < rows && id < last; ++row, ++id) {
            // The four corners of the grid are never moved.
            if ((column == 0 || column + 1 >= columns) && (row == 0 || row + 1 == rows)) continue;
            float* p = &points[std::size_t(id) * 3];
            const float dx = (p[0] - contact.x) * scale.x;
            const float dz = (p[2] - contact.z) * scale.z;
            const float d2 = dx * dx + dz * dz;
            float shape = 0.0f;
            if (d2 < reach * reach) {
                const float a = d2 * invRadius2;
                if (a < kReach * kReach) shape -= (kDent + kDentSunk * sunk) * Bump(a);
                const float fromCrest = std::sqrt(d2) - crest;
                const float b = fromCrest * fromCrest * invWidth2;
                if (b < kReach * kReach) shape += kRim * Bump(b);
                // Distance to the nearest side of a grid spanning -0.5 to 0.5, in scaled units. At
                // x 0.45 with scale.x 2 it is 0.1, so the shape keeps about 0.29 of its height,
                // and it reaches 0 at the side itself.
                const float edge = std::min(std::min(p[0] + 0.5f, 0.5f - p[0]) * scale.x,
                                            std::min(p[2] + 0.5f, 0.5f - p[2]) * scale.z);
                shape *= std::clamp(edge / kEdgeFade, 0.0f, 1.0f);
            }
            // Heights are stored unscaled, so the shape is divided by scale.y: a shape of -0.3
            // with waveScale 1 and scale.y 2 gives 0.35. The lower limit prevents a division by
            // zero.
            const float target = 0.5f + waveScale * shape / std::max(scale.y, 0.0001f);
            p[1] = p[1] + (target - p[1]) * ease;
        }
    }
}

}  // namespace oob
