// The over-lifetime curves of a particle effect: a few keys at ages 0..1 of a particle's life,
// linearly blended. Authored as lists of records; an empty list means "unchanged" (white, 1).
#pragma once

#include <glm/vec4.hpp>
#include <span>

#include "platform/content/FieldOptions.h"

namespace oob {

struct ParticleColorKey {
    float time = 0;  // 0 at birth, 1 at death
    glm::vec4 color{1};

    template <class F>
    static void Describe(F& f) {
        f.Field("time", &ParticleColorKey::time, Range{0, 1});
        f.Field("color", &ParticleColorKey::color, Range{0, 16});
    }
};

struct ParticleSizeKey {
    float time = 0;
    float size = 1;  // a factor of the particle's start size

    template <class F>
    static void Describe(F& f) {
        f.Field("time", &ParticleSizeKey::time, Range{0, 1});
        f.Field("size", &ParticleSizeKey::size, Range{0, 20});
    }
};

// Keys must be in time order (ParticleEffect sorts authored ones); before the first key its value
// holds, after the last the last's.
glm::vec4 EvaluateColor(std::span<const ParticleColorKey> keys, float age);
float EvaluateSize(std::span<const ParticleSizeKey> keys, float age);

}  // namespace oob
