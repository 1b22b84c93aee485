#include "platform/render/ParticleSprites.h"

#include <algorithm>
#include <cmath>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

namespace oob {

namespace {

float Smooth(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Coverage 0..1 at p, with p in -1..1 and +y up.
float Coverage(ParticleEffect::Sprite sprite, glm::vec2 p) {
    const float r = glm::length(p);
    switch (sprite) {
        case ParticleEffect::Sprite::SoftDot: {
            const float fall = std::max(0.0f, 1 - r);
            return fall * fall * (0.6f + 0.4f * fall);
        }
        case ParticleEffect::Sprite::Ring: {
            // A crisp band with a soft halo either side and a faint fill, so it reads on any ground.
            const float band = std::exp(-std::pow((r - 0.78f) / 0.085f, 2.0f));
            const float halo = 0.35f * std::exp(-std::pow((r - 0.78f) / 0.2f, 2.0f));
            const float fill = 0.12f * (1 - Smooth(0.6f, 0.8f, r));
            return std::min(1.0f, band + halo + fill) * (1 - Smooth(0.94f, 1.0f, r));
        }
        case ParticleEffect::Sprite::Spark: {
            // A bright core and four thin rays: a glint.
            const float core = std::exp(-r * r / 0.03f);
            const float rayX = std::exp(-std::abs(p.y) / 0.035f) * std::max(0.0f, 1 - std::abs(p.x));
            const float rayY = std::exp(-std::abs(p.x) / 0.035f) * std::max(0.0f, 1 - std::abs(p.y));
            return std::min(1.0f, core + 0.9f * (rayX * rayX + rayY * rayY));
        }
        case ParticleEffect::Sprite::Square:
            return 1;
        case ParticleEffect::Sprite::Drop: {
            // A round head high in the picture, leading; its tail thins out behind it.
            p.y = -p.y;
            const glm::vec2 head{0, -0.35f};
            const float headRadius = 0.5f;
            const float d = glm::length(p - head);
            float inside = 1 - Smooth(headRadius - 0.08f, headRadius, d);
            if (p.y > head.y) {
                const float along = (p.y - head.y) / (0.95f - head.y);  // 0 at the head's centre, 1 at the tip
                const float width = headRadius * (1 - along) * (1 - along * 0.2f);
                inside = std::max(inside, 1 - Smooth(width - 0.08f, width, std::abs(p.x)));
                if (along > 1) inside = 0;
            }
            // A lighter rim keeps the drop visible against the water it falls into.
            return inside * (0.75f + 0.25f * Smooth(0.2f, headRadius, d));
        }
    }
    return 0;
}

}  // namespace

Bitmap MakeParticleSprite(ParticleEffect::Sprite sprite, int size) {
    Bitmap image(size, size);
    constexpr int kSamples = 3;  // per axis, for smooth edges at small sizes
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float sum = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const glm::vec2 p{(x + (sx + 0.5f) / kSamples) / size * 2 - 1,
                                      1 - (y + (sy + 0.5f) / kSamples) / size * 2};
                    sum += Coverage(sprite, p);
                }
            }
            const float alpha = std::clamp(sum / (kSamples * kSamples), 0.0f, 1.0f);
            image.Set(x, y, {255, 255, 255, static_cast<std::uint8_t>(std::lround(alpha * 255))});
        }
    }
    return image;
}

}  // namespace oob
