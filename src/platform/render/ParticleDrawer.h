// Turns the scene's particle effects into quads (camera-facing, stretched along motion or flat): one
// batch, so at most one draw call, per effect, alpha-blended particles far to near within it. The SceneRenderer
// owns one and hands the batches to the Renderer's transparent pass, which sorts them by depth.
#pragma once

#include <array>
#include <memory>
#include <span>
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/particles/ParticleEffect.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"

namespace oob {

class ParticleDrawer {
public:
    struct Item {
        const ParticleEffect* effect;
        glm::mat4 model;  // where the effect's object is drawn (interpolated when it moves in the fixed step)
    };

    // Valid until the next call; effects without live particles give no batch.
    std::span<const QuadBatch> Build(std::span<const Item> items, const ViewProjection& camera);

private:
    const Texture* SpriteTexture(ParticleEffect::Sprite sprite);
    void AddEffect(const Item& item, const ViewProjection& camera);

    struct Sorted {
        float depth;  // view-space z of the effect's origin: more negative is farther
        const Item* item;
    };

    std::array<std::shared_ptr<Texture>, 5> _sprites;
    // Reused every frame.
    std::vector<Sorted> _sorted;
    std::vector<QuadVertex> _vertices;
    std::vector<std::size_t> _starts;
    std::vector<QuadBatch> _batches;
    std::vector<std::pair<float, std::size_t>> _order;
};

}  // namespace oob
