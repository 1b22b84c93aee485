#include "platform/render/ShadowFit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>
#include <limits>

namespace oob {

namespace {

struct Box {
    glm::vec3 min{std::numeric_limits<float>::max()};
    glm::vec3 max{-std::numeric_limits<float>::max()};
    void Add(glm::vec3 p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    bool Empty() const { return min.x > max.x; }
};

// The view slice from the near plane to `distance` away, as its eight corners.
std::array<glm::vec3, 8> SliceCorners(const ShadowFitInput& input) {
    const glm::mat4 inverse = glm::inverse(input.projection * input.view);
    const glm::vec3 eye = glm::vec3(glm::inverse(input.view)[3]);
    std::array<glm::vec3, 8> corners;
    int i = 0;
    for (float x : {-1.f, 1.f})
        for (float y : {-1.f, 1.f}) {
            glm::vec4 nearPoint = inverse * glm::vec4(x, y, -1, 1);
            glm::vec4 farPoint = inverse * glm::vec4(x, y, 1, 1);
            const glm::vec3 n = glm::vec3(nearPoint) / nearPoint.w;
            const glm::vec3 f = glm::vec3(farPoint) / farPoint.w;
            const float farDepth = -(input.view * glm::vec4(f, 1)).z;
            const float t = farDepth > 0 ? std::min(1.f, input.distance / farDepth) : 1.f;
            corners[std::size_t(i++)] = n;
            corners[std::size_t(i++)] = eye + (f - eye) * t;
        }
    return corners;
}

}  // namespace

std::optional<ShadowView> FitShadow(const ShadowFitInput& input, std::span<const Bounds> casters) {
    if (casters.empty() || glm::length(input.lightDirection) < 1e-6f) return std::nullopt;
    const glm::vec3 forward = glm::normalize(input.lightDirection);
    const glm::vec3 up = std::abs(forward.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    const glm::mat4 light = glm::lookAt(glm::vec3(0), forward, up);

    Box slice;
    for (const glm::vec3& corner : SliceCorners(input)) slice.Add(glm::vec3(light * glm::vec4(corner, 1)));
    Box shadowed;
    for (const Bounds& caster : casters) {
        Box box;
        for (int c = 0; c < 8; ++c) {
            const glm::vec3 p{c & 1 ? caster.max.x : caster.min.x, c & 2 ? caster.max.y : caster.min.y,
                              c & 4 ? caster.max.z : caster.min.z};
            box.Add(glm::vec3(light * glm::vec4(p, 1)));
        }
        // A caster whose shadow lies wholly outside the slice is not drawn into the map, and does not
        // widen it.
        if (box.max.x < slice.min.x || box.min.x > slice.max.x || box.max.y < slice.min.y ||
            box.min.y > slice.max.y || box.max.z < slice.min.z)
            continue;
        shadowed.Add(box.min);
        shadowed.Add(box.max);
    }
    if (shadowed.Empty()) return std::nullopt;
    glm::vec2 low = glm::max(glm::vec2(shadowed.min), glm::vec2(slice.min));
    glm::vec2 high = glm::min(glm::vec2(shadowed.max), glm::vec2(slice.max));
    if (low.x >= high.x || low.y >= high.y) return std::nullopt;

    // A little room for the receivers' offset along their normals; then whole texels, so that a still
    // caster's shadow does not crawl while the map's size stays the same.
    const float margin = 0.25f;
    low -= margin;
    high += margin;
    const float side = std::max(high.x - low.x, high.y - low.y);
    const int texels = std::clamp(int(std::ceil(side * input.texelsPerUnit)), std::min(128, input.resolution),
                                  std::max(input.resolution, 1));
    const glm::vec2 texel = (high - low) / float(texels);
    low = glm::floor(low / texel) * texel;
    high = glm::ceil(high / texel) * texel;

    // The light looks down its -z: the nearest caster has the largest z, the farthest receiver the least.
    const float nearest = shadowed.max.z + margin;
    const float farthest = std::min(slice.min.z, shadowed.min.z) - margin;
    return ShadowView{glm::ortho(low.x, high.x, low.y, high.y, -nearest, -farthest) * light, texels};
}

}  // namespace oob
