// Seeded uniform random numbers and 2-D Perlin noise; one Random per scene so runs replay exactly.
#pragma once

#include <cstdint>

namespace oob {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) { Seed(seed); }
    void Seed(std::uint64_t seed);

    // Uniform in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    // Uniform in [min, max].
    float Range(float min, float max);
    // Uniform in [0, 1).
    double Unit();

private:
    std::uint64_t Next();
    std::uint64_t _state[4];
};

// Classic gradient noise of two coordinates, mapped into [0, 1].
float PerlinNoise(float x, float y);

}  // namespace oob
