#include "app/GroundMemory.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <utility>

namespace oob {
namespace {

// Far more than the rounding of a distance along the line, far less than any spacing that matters.
constexpr float kRounding = 1e-3f;

float DistanceToSegment(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 ab = b - a;
    const float length2 = glm::dot(ab, ab);
    const float t = length2 > 0 ? std::clamp(glm::dot(p - a, ab) / length2, 0.0f, 1.0f) : 0.0f;
    return glm::distance(p, a + ab * t);
}

}  // namespace

void GroundMemory::Begin(glm::vec2 feet, glm::vec2 ahead) {
    _feet = feet;
    _ahead = ahead;
    for (Seen& seen : _seen) seen.along = glm::dot(seen.point - feet, ahead);
    std::erase_if(_seen, [&](const Seen& seen) {
        const glm::vec2 off = seen.point - feet - ahead * seen.along;
        return seen.along < -kBehind || glm::dot(off, off) > kOffLine * kOffLine;
    });
    // Still in the order of the last look but for a few points on a bend: an insertion sort, which
    // keeps equals in order and allocates nothing.
    for (std::size_t i = 1; i < _seen.size(); ++i) {
        for (std::size_t j = i; j > 0 && _seen[j].along < _seen[j - 1].along; --j) std::swap(_seen[j], _seen[j - 1]);
    }
    // Past this many the farthest go; they are seen again when nearer.
    if (_seen.size() > kMostKept) _seen.resize(kMostKept);
}

GroundMemory::Ground GroundMemory::At(float distance, const Look& look) {
    const glm::vec2 point = _feet + _ahead * distance;
    const auto first = std::lower_bound(_seen.begin(), _seen.end(), distance - kSpan,
                                        [](const Seen& seen, float along) { return seen.along < along; });
    auto last = first;
    while (last != _seen.end() && last->along <= distance + kSpan) ++last;
    // Two points are at least as far apart as their distances along the line are (give or take the
    // rounding of those, far below kRounding): points farther along than that are passed by unmeasured.
    for (auto a = first; a != last; ++a) {
        if (std::abs(a->along - distance) > kSame + kRounding) continue;
        if (glm::distance(a->point, point) <= kSame) return a->ground;
    }
    // Pairs with one end at or before the point and the other at or after it, in that order: the seen
    // points are in order along the line, so those past the point start at one place.
    const auto after = std::lower_bound(first, last, distance, [](const Seen& seen, float along) { return seen.along < along; });
    for (auto a = first; a != last; ++a) {
        if (a->along > distance) break;
        for (auto b = std::max(a + 1, after); b != last; ++b) {
            if (b->along - a->along > kSpan + kRounding) break;
            if (b->ground != a->ground) continue;
            if (glm::distance(a->point, b->point) <= kSpan && DistanceToSegment(point, a->point, b->point) <= kSlack)
                return a->ground;
        }
    }
    const Ground ground = look(point);
    const auto at = std::upper_bound(_seen.begin(), _seen.end(), distance,
                                     [](float along, const Seen& seen) { return along < seen.along; });
    _seen.insert(at, Seen{point, ground, distance});
    return ground;
}

}  // namespace oob
