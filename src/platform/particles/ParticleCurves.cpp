/*
 * Blends linearly between time-sorted keys, with one template serving both colour and size.
 */
#include "platform/particles/ParticleCurves.h"

#include <algorithm>
#include <glm/common.hpp>

namespace oob {

namespace {

template <class Key, class Value, class Get>
Value Evaluate(std::span<const Key> keys, float age, Value fallback, Get get) {
    if (keys.empty()) return fallback;
    if (age <= keys.front().time) return get(keys.front());
    if (age >= keys.back().time) return get(keys.back());
    // The early returns leave age strictly between the first and last key times, so next has a key
    // before it and is never the end.
    const auto next = std::upper_bound(keys.begin(), keys.end(), age,
                                       [](float t, const Key& key) { return t < key.time; });
    const Key& b = *next;
    const Key& a = *(next - 1);
    const float span = b.time - a.time;
    // Keys 1 at 0.2 and 3 at 0.6 give t = 0.25 at age 0.3, hence 1.5.
    const float t = span > 0 ? (age - a.time) / span : 1.0f;
    return get(a) + (get(b) - get(a)) * t;
}

}  // namespace

glm::vec4 EvaluateColor(std::span<const ParticleColorKey> keys, float age) {
    return Evaluate(keys, age, glm::vec4(1), [](const ParticleColorKey& k) { return k.color; });
}

float EvaluateSize(std::span<const ParticleSizeKey> keys, float age) {
    return Evaluate(keys, age, 1.0f, [](const ParticleSizeKey& k) { return k.size; });
}

}  // namespace oob
