#include "platform/render/HandImage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace oob {

namespace {

float Capsule(glm::vec2 p, glm::vec2 a, glm::vec2 b, float radius) {
    const glm::vec2 ab = b - a;
    const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    return glm::length(p - (a + t * ab)) - radius;
}

float RoundedBox(glm::vec2 p, glm::vec2 centre, glm::vec2 half, float radius) {
    const glm::vec2 q = glm::abs(p - centre) - half + glm::vec2(radius);
    return glm::length(glm::max(q, glm::vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

// One cartoon part: its distance field (units of the image side, y down), fill and outline.
struct Part {
    enum class Shape { Capsule, Box } shape;
    glm::vec2 a, b;  // capsule ends, or box centre and half size
    float radius;
    glm::vec3 fill;
};

constexpr glm::vec3 kSkin{1.0f, 1.0f, 1.0f};
constexpr glm::vec3 kShadow{0.86f, 0.88f, 0.93f};
constexpr glm::vec3 kCuff{0.18f, 0.52f, 0.95f};
constexpr glm::vec3 kOutline{0.12f, 0.13f, 0.20f};
constexpr float kOutlineWidth = 0.028f;

// Back to front: each part's outline shows over the parts behind it, which draws the creases.
std::array<Part, 7> HandParts() {
    return {{
        {Part::Shape::Box, {0.55f, 0.90f}, {0.17f, 0.075f}, 0.03f, kCuff},
        {Part::Shape::Box, {0.54f, 0.68f}, {0.19f, 0.17f}, 0.09f, kSkin},
        {Part::Shape::Capsule, {0.70f, 0.56f}, {0.76f, 0.60f}, 0.072f, kShadow},
        {Part::Shape::Capsule, {0.60f, 0.52f}, {0.65f, 0.55f}, 0.075f, kShadow},
        {Part::Shape::Capsule, {0.50f, 0.50f}, {0.54f, 0.52f}, 0.075f, kSkin},
        {Part::Shape::Capsule, {0.34f, 0.70f}, {0.24f, 0.56f}, 0.068f, kSkin},
        {Part::Shape::Capsule, {0.42f, 0.15f}, {0.42f, 0.55f}, 0.088f, kSkin},
    }};
}

float Distance(const Part& part, glm::vec2 p) {
    return part.shape == Part::Shape::Capsule ? Capsule(p, part.a, part.b, part.radius)
                                              : RoundedBox(p, part.a, part.b, part.radius);
}

// Coverage of a pixel by the region d < edge, from the distance at its centre: a one-pixel ramp.
float Coverage(float d, float edge, float pixel) { return std::clamp(0.5f - (d - edge) / pixel, 0.0f, 1.0f); }

struct Premultiplied {
    glm::vec3 rgb{0};
    float alpha = 0;
    void Over(glm::vec3 colour, float a) {
        rgb = colour * a + rgb * (1 - a);
        alpha = a + alpha * (1 - a);
    }
};

void Store(Bitmap& image, int x, int y, const Premultiplied& c, glm::vec3 fringe) {
    // Fully transparent pixels carry a colour too, so that filtering gives no dark fringe.
    const glm::vec3 rgb = c.alpha > 0 ? c.rgb / c.alpha : fringe;
    image.Set(x, y, glm::u8vec4(glm::round(glm::vec4(glm::clamp(rgb, 0.0f, 1.0f), c.alpha) * 255.0f)));
}

}  // namespace

Bitmap MakeHandImage(int size) {
    const auto parts = HandParts();
    const float pixel = 1.0f / float(size);
    Bitmap image(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const glm::vec2 p{(float(x) + 0.5f) * pixel, (float(y) + 0.5f) * pixel};
            Premultiplied c;
            for (const Part& part : parts) {
                const float d = Distance(part, p);
                const float outer = Coverage(d, 0, pixel);
                if (outer <= 0) continue;
                // Darker towards the lower right, as if lit from the upper left.
                const glm::vec3 fill = part.fill * (1.0f - 0.12f * (p.x + p.y) / 2.0f);
                const float inner = Coverage(d, -kOutlineWidth, pixel);
                c.Over(glm::mix(kOutline, fill, inner), outer);
            }
            Store(image, x, y, c, kOutline);
        }
    }
    return image;
}

Bitmap MakeClickCircleImage(int size) {
    const float pixel = 1.0f / float(size);
    constexpr float kOuter = 0.48f, kWidth = 0.07f;
    Bitmap image(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const glm::vec2 p{(float(x) + 0.5f) * pixel, (float(y) + 0.5f) * pixel};
            const float r = glm::length(p - glm::vec2(0.5f));
            const float ring = std::abs(r - (kOuter - kWidth / 2)) - kWidth / 2;
            Premultiplied c;
            c.Over(glm::vec3(1), Coverage(ring, 0, pixel));
            Store(image, x, y, c, glm::vec3(1));
        }
    }
    return image;
}

}  // namespace oob
