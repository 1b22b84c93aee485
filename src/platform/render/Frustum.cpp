#include "platform/render/Frustum.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/matrix.hpp>
#include <limits>

namespace oob {

Frustum::Frustum(const glm::mat4& worldToClip) {
    // A point is inside when -w <= x, y, z <= w in clip space: each bound is a plane in world space.
    const glm::mat4 rows = glm::transpose(worldToClip);
    for (int axis = 0; axis < 3; ++axis) {
        _planes[std::size_t(axis * 2)] = rows[3] + rows[axis];
        _planes[std::size_t(axis * 2 + 1)] = rows[3] - rows[axis];
    }
}

bool Frustum::Meets(const Bounds& box) const {
    for (const glm::vec4& plane : _planes) {
        // The corner furthest along the plane's normal: if even it is outside, the whole box is.
        const glm::vec3 far{plane.x >= 0 ? box.max.x : box.min.x, plane.y >= 0 ? box.max.y : box.min.y,
                            plane.z >= 0 ? box.max.z : box.min.z};
        if (glm::dot(glm::vec3(plane), far) + plane.w < 0) return false;
    }
    return true;
}

Bounds WorldBox(const Bounds& local, const glm::mat4& model, std::span<const glm::mat4> bones) {
    Bounds box{glm::vec3(std::numeric_limits<float>::max()), glm::vec3(-std::numeric_limits<float>::max())};
    auto add = [&](const glm::mat4& toWorld) {
        for (int c = 0; c < 8; ++c) {
            const glm::vec3 corner{c & 1 ? local.max.x : local.min.x, c & 2 ? local.max.y : local.min.y,
                                   c & 4 ? local.max.z : local.min.z};
            const glm::vec3 p = glm::vec3(toWorld * glm::vec4(corner, 1));
            box.min = glm::min(box.min, p);
            box.max = glm::max(box.max, p);
        }
    };
    if (bones.empty()) {
        add(model);
    } else {
        for (const glm::mat4& bone : bones) add(model * bone);
    }
    return box;
}

}  // namespace oob
