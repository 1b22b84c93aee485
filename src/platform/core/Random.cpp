/*
 * Turns a seed into a repeatable stream of 64-bit draws and shapes them into integers and
 * fractions. Seed fills the four state words, Next advances them, and both ranges and Unit are
 * built on Next. The Perlin noise below stands apart: it uses a fixed table instead of the state,
 * so the same coordinates give the same value whatever the seed.
 */
#include "platform/core/Random.h"

#include <algorithm>
#include <cmath>

namespace oob {
namespace {
// Advances x through the reference, so repeated calls give different words. The mixing can be
// undone step by step, hence different inputs never collide and at most one of the four state
// words is zero; an all-zero state would make Next return zero forever.
std::uint64_t SplitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}
// k must lie between 1 and 63, as a shift by 64 is undefined.
std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

// xoshiro256**: our own generator, so a seed gives the same draws with every standard library.
void Random::Seed(std::uint64_t seed) {
    for (auto& s : _state) s = SplitMix(seed);
}

std::uint64_t Random::Next() {
    const std::uint64_t result = Rotl(_state[1] * 5, 7) * 9;
    // Taken before _state[1] changes below; the order of these updates defines the sequence.
    const std::uint64_t t = _state[1] << 17;
    _state[2] ^= _state[0];
    _state[3] ^= _state[1];
    _state[1] ^= _state[2];
    _state[0] ^= _state[3];
    _state[2] ^= t;
    _state[3] = Rotl(_state[3], 45);
    return result;
}

// Keeps the top 53 bits, which a double holds exactly, and divides by 2^53, so the largest result
// stays just below 1.
double Random::Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widened before subtracting, because the distance between two ints may not fit an int.
    // Range(-2, 4) has span 6; a draw of 10 leaves 4 and returns 2.
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    // Rejection keeps the draw uniform for spans that do not divide 2^64.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    std::uint64_t value;
    do {
        value = Next();
    } while (value >= limit);
    return static_cast<int>(minInclusive + static_cast<std::int64_t>(value % span));
}

float Random::Range(float min, float max) {
    // Rounding to float can land on max itself, although Unit stays below 1.
    return min + static_cast<float>(Unit() * (static_cast<double>(max) - min));
}

namespace {
constexpr unsigned char kPermutation[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

// The masks wrap the grid, so column 256 is column 0 again and the noise repeats every 256 units.
int Hash(int x, int y) { return kPermutation[(kPermutation[x & 255] + y) & 255]; }
// Runs from 0 to 1 with Fade(0.5) = 0.5 and is flat at both ends, which hides the seams between
// cells.
float Fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }
float Gradient(int hash, float x, float y) {
    switch (hash & 7) {
        case 0: return x + y;
        case 1: return -x + y;
        case 2: return x - y;
        case 3: return -x - y;
        case 4: return x;
        case 5: return -x;
        case 6: return y;
        default: return -y;
    }
}
float Lerp(float a, float b, float t) { return a + (b - a) * t; }
}  // namespace

float PerlinNoise(float x, float y) {
    const float fx = std::floor(x), fy = std::floor(y);
    // Masking also works below zero: x = -0.25 has floor -1, cell 255 and dx 0.75.
    const int xi = static_cast<int>(static_cast<long long>(fx) & 255);
    const int yi = static_cast<int>(static_cast<long long>(fy) & 255);
    const float dx = x - fx, dy = y - fy;
    const float u = Fade(dx), v = Fade(dy);
    // Each corner's gradient is applied to the offset from that corner. On a grid point the offset
    // and both weights are 0, so the result is exactly 0.5.
    const float n00 = Gradient(Hash(xi, yi), dx, dy);
    const float n10 = Gradient(Hash(xi + 1, yi), dx - 1, dy);
    const float n01 = Gradient(Hash(xi, yi + 1), dx, dy - 1);
    const float n11 = Gradient(Hash(xi + 1, yi + 1), dx - 1, dy - 1);
    const float n = Lerp(Lerp(n00, n10, u), Lerp(n01, n11, u), v);
    // Gradients of length up to sqrt(2) bound n to about [-1, 1].
    return std::clamp((n + 1.0f) * 0.5f, 0.0f, 1.0f);
}

}  // namespace oob
