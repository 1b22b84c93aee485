#include "platform/render/GemImage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

namespace oob {

namespace {

struct Facet {
    glm::vec2 a, b, c;
    glm::vec3 normal;  // z towards the viewer, y down like the image
};

// A brilliant cut seen from the side: a flat table, five crown facets and four pavilion facets.
std::array<Facet, 9> GemFacets() {
    const glm::vec2 t0{0.30f, 0.14f}, t1{0.70f, 0.14f};
    const glm::vec2 left{0.05f, 0.38f}, right{0.95f, 0.38f};
    const glm::vec2 g1{0.30f, 0.38f}, g2{0.50f, 0.38f}, g3{0.70f, 0.38f};
    const glm::vec2 tip{0.50f, 0.93f};
    return {{
        {left, t0, g1, {-0.60f, -0.50f, 0.62f}},
        {t0, g2, g1, {-0.25f, -0.45f, 0.86f}},
        {t0, t1, g2, {0.00f, -0.30f, 0.95f}},
        {t1, g3, g2, {0.25f, -0.45f, 0.86f}},
        {t1, right, g3, {0.60f, -0.50f, 0.62f}},
        {left, g1, tip, {-0.70f, 0.35f, 0.62f}},
        {g1, g2, tip, {-0.25f, 0.40f, 0.88f}},
        {g2, g3, tip, {0.25f, 0.40f, 0.88f}},
        {g3, right, tip, {0.70f, 0.35f, 0.62f}},
    }};
}

float Cross(glm::vec2 a, glm::vec2 b) { return a.x * b.y - a.y * b.x; }

float SegmentDistance(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    glm::vec2 ab = b - a;
    float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    return glm::length(p - (a + t * ab));
}

bool Inside(const Facet& f, glm::vec2 p) {
    float d1 = Cross(f.b - f.a, p - f.a), d2 = Cross(f.c - f.b, p - f.b), d3 = Cross(f.a - f.c, p - f.c);
    bool negative = d1 < 0 || d2 < 0 || d3<0, positive = d1> 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
}

// The facet's colour before its edges: the same for every sample in it, so worked out once.
glm::vec3 Lit(const Facet& f, glm::vec3 base) {
    const glm::vec3 light = glm::normalize(glm::vec3(-0.5f, -0.7f, 0.6f));
    glm::vec3 n = glm::normalize(f.normal);
    float diffuse = std::max(glm::dot(n, light), 0.0f);
    float specular = std::pow(std::max(glm::dot(n, glm::normalize(light + glm::vec3(0, 0, 1))), 0.0f), 24.0f);
    return base * (0.30f + 0.80f * diffuse) + glm::vec3(0.9f) * specular;
}

// Whether p is within the seam width of an edge. The distance to the edge's line, never more than
// the distance to the edge itself, rules out most samples before the exact test.
bool NearEdge(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    constexpr float kSeam = 0.012f, kSure = 0.0125f;
    glm::vec2 ab = b - a;
    if (std::abs(Cross(ab, p - a)) >= kSure * glm::length(ab)) return false;
    return SegmentDistance(p, a, b) < kSeam;
}

glm::vec3 Shade(const Facet& f, glm::vec3 lit, glm::vec2 p) {
    glm::vec3 colour = lit;
    // Facet edges catch the light: a thin bright seam makes the cut readable at icon sizes.
    if (NearEdge(p, f.a, f.b) || NearEdge(p, f.b, f.c) || NearEdge(p, f.c, f.a))
        colour = glm::mix(colour, glm::vec3(1.0f), 0.35f);
    return glm::clamp(colour, 0.0f, 1.0f);
}

// How a whole pixel lies against a facet, from its centre's distances to the three edge lines:
// inside clear of the seams, wholly outside, or neither (then every sample is tested).
enum class Cover { Clear, Outside, Mixed };

Cover Classify(const Facet& f, glm::vec2 centre, float reach) {
    const glm::vec2 corners[3] = {f.a, f.b, f.c};
    const float orientation = Cross(f.b - f.a, f.c - f.a) < 0 ? -1.0f : 1.0f;
    float nearest = 1e9f;
    for (int i = 0; i < 3; ++i) {
        const glm::vec2 from = corners[i], edge = corners[(i + 1) % 3] - from;
        const float inward = orientation * Cross(edge, centre - from) / glm::length(edge);
        if (inward <= -reach) return Cover::Outside;
        nearest = std::min(nearest, inward);
    }
    return nearest >= reach + 0.0125f ? Cover::Clear : Cover::Mixed;
}

}  // namespace

Bitmap MakeGemImage(int size, glm::vec3 colour) {
    constexpr int kSamples = 4;  // per axis, for antialiased outlines
    const auto facets = GemFacets();
    std::array<glm::vec3, facets.size()> lit;
    for (size_t i = 0; i < facets.size(); ++i) lit[i] = Lit(facets[i], colour);
    // Further than any sample lies from its pixel's centre, with room for rounding.
    const float reach = 0.75f / float(size);
    Bitmap image(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            glm::vec3 sum{0};
            int covered = 0;
            // Most pixels are in the clear inside one facet or outside them all; their samples
            // would all come out the same, so they are added up without the tests.
            const glm::vec2 centre{(float(x) + 0.5f) / float(size), (float(y) + 0.5f) / float(size)};
            int clear = -1;
            bool outside = true;
            for (size_t i = 0; i < facets.size() && clear < 0; ++i) {
                const Cover cover = Classify(facets[i], centre, reach);
                if (cover == Cover::Clear) clear = int(i);
                outside = outside && cover == Cover::Outside;
            }
            if (clear >= 0) {
                const glm::vec3 shaded = glm::clamp(lit[size_t(clear)], 0.0f, 1.0f);
                for (; covered < kSamples * kSamples; ++covered) sum += shaded;
            }
            for (int sy = 0; sy < kSamples && clear < 0 && !outside; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    glm::vec2 p{(float(x) + (float(sx) + 0.5f) / kSamples) / float(size),
                                (float(y) + (float(sy) + 0.5f) / kSamples) / float(size)};
                    for (size_t i = 0; i < facets.size(); ++i) {
                        if (Inside(facets[i], p)) {
                            sum += Shade(facets[i], lit[i], p);
                            ++covered;
                            break;
                        }
                    }
                }
            }
            // Fully transparent pixels still carry the gem's hue, so filtering gives no dark fringe.
            if (covered == 0) {
                image.Set(x, y, glm::u8vec4(glm::vec4(colour * 0.6f * 255.0f, 0.0f)));
                continue;
            }
            glm::vec3 rgb = sum / float(covered) * 255.0f;
            float alpha = float(covered) / float(kSamples * kSamples) * 255.0f;
            image.Set(x, y, glm::u8vec4(glm::round(glm::vec4(rgb, alpha))));
        }
    }
    return image;
}

}  // namespace oob
