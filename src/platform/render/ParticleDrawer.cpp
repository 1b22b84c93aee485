/*
 * Turns particle effects into camera-dependent quads, grouped in one batch per effect that has
 * something visible. Build sorts the effects, lets AddEffect append each one's vertices to a
 * single shared list, then cuts that list into spans with a texture and blend mode. The working
 * lists are members that are cleared and refilled, so the returned batches hold only until the
 * next Build.
 */
#include "platform/render/ParticleDrawer.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>

#include "platform/render/ParticleSprites.h"

namespace oob {

namespace {

constexpr int kSpriteSize = 64;

struct Corners {
    glm::vec3 a, b, c, d;  // around the quad, uv (0,0) (1,0) (1,1) (0,1)
};

void Push(std::vector<QuadVertex>& out, const Corners& q, glm::vec4 colour) {
    out.push_back({q.a, {0, 0}, colour});
    out.push_back({q.b, {1, 0}, colour});
    out.push_back({q.c, {1, 1}, colour});
    out.push_back({q.d, {0, 1}, colour});
}

// Side and up are half extents: each reaches from the centre to an edge, so callers halve the size
// first.
Corners Around(glm::vec3 centre, glm::vec3 side, glm::vec3 up) {
    return {centre - side - up, centre + side - up, centre + side + up, centre - side + up};
}

}  // namespace

const Texture* ParticleDrawer::SpriteTexture(ParticleEffect::Sprite sprite) {
    if (sprite == ParticleEffect::Sprite::Square) return nullptr;  // the Renderer's white
    // One slot for each sprite kind, filled on first use and shared by all effects of that kind.
    auto& slot = _sprites[static_cast<std::size_t>(sprite)];
    if (!slot) slot = Texture::FromImage(MakeParticleSprite(sprite, kSpriteSize), {.linear = true, .mipmaps = true});
    return slot.get();
}

std::span<const QuadBatch> ParticleDrawer::Build(std::span<const Item> items, const ViewProjection& camera) {
    // Effects far to near, then by their authored order, so nearer spray covers farther sparks.
    _sorted.clear();
    for (const Item& item : items) {
        if (item.effect->ParticleCount() == 0) continue;
        // View space looks down negative z, so farther means smaller: an effect at -10 sorts
        // before one at -2. Only the object's origin counts, not the spread of its particles.
        _sorted.push_back({(camera.view * item.model[3]).z, &item});
    }
    std::stable_sort(_sorted.begin(), _sorted.end(), [](const Sorted& a, const Sorted& b) {
        if (a.depth != b.depth) return a.depth < b.depth;
        return a.item->effect->SortOrder() < b.item->effect->SortOrder();
    });
    _vertices.clear();
    _starts.clear();
    for (const Sorted& entry : _sorted) {
        // Offsets are kept rather than pointers because the vector may move while it grows. With 8
        // and 4 vertices the list ends as 0, 8, 12, the last being the closing entry that gives
        // the final effect its length.
        _starts.push_back(_vertices.size());
        AddEffect(*entry.item, camera);
    }
    _starts.push_back(_vertices.size());
    // Spans only now: the vertex list has stopped growing.
    _batches.clear();
    for (std::size_t i = 0; i < _sorted.size(); ++i) {
        const ParticleEffect& effect = *_sorted[i].item->effect;
        const std::span<const QuadVertex> vertices(_vertices.data() + _starts[i], _starts[i + 1] - _starts[i]);
        // An effect with particles can still add no vertices when all of them are invisible or
        // have no size.
        if (vertices.empty()) continue;
        _batches.push_back({vertices, SpriteTexture(effect.SpriteKind()),
                            effect.BlendMode() == ParticleEffect::Blend::Additive ? QuadBatch::Blend::Additive
                                                                                   : QuadBatch::Blend::Alpha,
                            _sorted[i].depth});
    }
    return _batches;
}

void ParticleDrawer::AddEffect(const Item& item, const ViewProjection& camera) {
    const ParticleEffect& effect = *item.effect;
    const glm::mat4& model = item.model;
    const glm::mat3 basis(model);
    const bool local = effect.SimulationSpace() == ParticleEffect::Space::Local;
    // Sizes are single numbers, so an uneven scale is averaged: axes of length 1, 2 and 3 give 2.
    const float scale = (glm::length(basis[0]) + glm::length(basis[1]) + glm::length(basis[2])) / 3;
    const glm::mat4& view = camera.view;
    // The rows of the view's rotation are the camera's axes in world space, which lets quads face
    // it without inverting the matrix.
    const glm::vec3 right{view[0][0], view[1][0], view[2][0]};
    const glm::vec3 up{view[0][1], view[1][1], view[2][1]};
    const glm::vec3 toCamera{view[0][2], view[1][2], view[2][2]};

    const auto particles = effect.Particles();
    _order.clear();
    for (std::size_t i = 0; i < particles.size(); ++i) {
        const Particle& p = particles[i];
        // Nearly transparent or sizeless particles would cost fill or vertices and show nothing.
        if (p.color.w <= 0.002f || p.size <= 0) continue;
        const glm::vec3 world = local ? glm::vec3(model * glm::vec4(p.position, 1)) : p.position;
        _order.emplace_back((view * glm::vec4(world, 1)).z, i);
    }
    // Alpha blending depends on order, so these go far to near. Additive sums come out the same in
    // any order and skip the sort.
    if (effect.BlendMode() == ParticleEffect::Blend::Alpha)
        std::stable_sort(_order.begin(), _order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    for (const auto& [depth, index] : _order) {
        const Particle& p = particles[index];
        const glm::vec3 world = local ? glm::vec3(model * glm::vec4(p.position, 1)) : p.position;
        const float c = std::cos(p.rotation), s = std::sin(p.rotation);
        switch (effect.FacingMode()) {
            case ParticleEffect::Facing::Flat: {
                // In the object's XZ plane; local particles take the object's whole transform.
                const float h = p.size * 0.5f;
                // The rotated X and Z axes at half size; with no rotation the side runs along X
                // and the other edge along Z.
                const glm::vec3 sideLocal{c * h, 0, s * h}, alongLocal{-s * h, 0, c * h};
                if (local) {
                    Push(_vertices, Around(world, basis * sideLocal, basis * alongLocal), p.color);
                } else {
                    Push(_vertices, Around(world, sideLocal * scale, alongLocal * scale), p.color);
                }
                break;
            }
            case ParticleEffect::Facing::Stretched: {
                const glm::vec3 velocity = local ? basis * p.velocity : p.velocity;
                // Removes the part of the velocity that points at the camera, leaving the
                // direction seen on screen.
                const glm::vec3 across = velocity - glm::dot(velocity, toCamera) * toCamera;
                const float speed = glm::length(across);
                // A particle still or flying straight at the camera has no direction to stretch
                // along, and normalising would divide by nearly zero; it is drawn as a
                // camera-facing quad instead.
                if (speed > 1e-4f) {
                    const glm::vec3 axis = across / speed;
                    const glm::vec3 side = glm::normalize(glm::cross(toCamera, axis));
                    const float width = p.size * scale;
                    // Uses the full velocity, not just the part seen on screen. Width 0.2, speed 5
                    // and a length scale of 0.1 give 0.2 + 0.5 = 0.7.
                    const float length = width + glm::length(velocity) * effect.LengthScale();
                    Push(_vertices, Around(world, side * (width * 0.5f), axis * (length * 0.5f)), p.color);
                    break;
                }
                [[fallthrough]];
            }
            case ParticleEffect::Facing::Camera: {
                const float h = p.size * scale * 0.5f;
                // Turns the camera's right and up axes by the particle's rotation, so the quad
                // spins in the screen plane.
                const glm::vec3 side = (c * right + s * up) * h;
                const glm::vec3 top = (-s * right + c * up) * h;
                Push(_vertices, Around(world, side, top), p.color);
                break;
            }
        }
    }
}

}  // namespace oob
