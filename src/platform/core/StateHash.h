// A 64-bit FNV-1a hash over the exact bits of values, fed by Scene::HashState from every component
// that says what of its state decides how play goes on. Replays compare it: equal histories give
// equal values, and a difference in any bit of any fed value shows.
#pragma once

#include <bit>
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace oob {

class StateHash {
public:
    std::uint64_t Value() const { return _hash; }

    void Add(std::uint64_t value) { Fold(value, 8); }
    void Add(bool value) { Fold(value ? 1 : 0, 1); }
    void Add(int value) { Fold(static_cast<std::uint32_t>(value), 4); }
    // The bits as they are: -0 and 0 differ, and so does every NaN from the next.
    void Add(float value) { Fold(std::bit_cast<std::uint32_t>(value), 4); }
    void Add(double value) { Fold(std::bit_cast<std::uint64_t>(value), 8); }
    void Add(glm::vec3 value) {
        Add(value.x);
        Add(value.y);
        Add(value.z);
    }
    void Add(glm::quat value) {
        Add(value.x);
        Add(value.y);
        Add(value.z);
        Add(value.w);
    }

private:
    void Fold(std::uint64_t bits, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            _hash ^= (bits >> (8 * i)) & 0xffu;
            _hash *= 0x100000001b3ull;
        }
    }

    std::uint64_t _hash = 0xcbf29ce484222325ull;
};

}  // namespace oob
