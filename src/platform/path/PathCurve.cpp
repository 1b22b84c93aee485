#include "platform/path/PathCurve.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <limits>

namespace oob {
namespace {

// Centripetal: knots spaced by the square root of the chord length.
float Knot(float t, glm::vec3 a, glm::vec3 b) { return t + std::sqrt(glm::length(b - a)); }

}  // namespace

PathCurve::PathCurve(std::vector<glm::vec3> points) {
    for (const glm::vec3& point : points) {
        if (_points.empty() || glm::length(point - _points.back()) > 1e-6f) _points.push_back(point);
    }
    if (_points.size() < 2) {
        if (!_points.empty()) {
            _distances = {0.0};
            _table = {_points.front()};
        }
        return;
    }
    const std::size_t n = _points.size();
    for (std::size_t i = 0; i + 1 < n; ++i) {
        Segment s{};
        s.p1 = _points[i];
        s.p2 = _points[i + 1];
        // At the ends a mirrored neighbour keeps the end tangent along the first or last chord.
        s.p0 = i > 0 ? _points[i - 1] : 2.0f * s.p1 - s.p2;
        s.p3 = i + 2 < n ? _points[i + 2] : 2.0f * s.p2 - s.p1;
        s.t0 = 0;
        s.t1 = Knot(s.t0, s.p0, s.p1);
        s.t2 = Knot(s.t1, s.p1, s.p2);
        s.t3 = Knot(s.t2, s.p2, s.p3);
        _segments.push_back(s);
    }
    _table.push_back(_points.front());
    _distances.push_back(0.0);
    _u.push_back(0);
    for (Segment& s : _segments) {
        // Dense enough for the longest segment's uneven speed, found on a rough first walk.
        float rough = 0;
        glm::vec3 previous = s.p1;
        for (int k = 1; k <= 16; ++k) {
            const glm::vec3 point = Evaluate(s, static_cast<float>(k) / 16, nullptr);
            rough += glm::length(point - previous);
            previous = point;
        }
        const int count = std::clamp(static_cast<int>(std::ceil(rough / kTableSpacing)), 8, 4096);
        const std::size_t first = _table.size() - 1;
        _first.push_back(first);
        for (int k = 1; k <= count; ++k) {
            const float u = static_cast<float>(k) / static_cast<float>(count);
            const glm::vec3 point = k == count ? s.p2 : Evaluate(s, u, nullptr);
            _distances.push_back(_distances.back() + glm::length(point - _table.back()));
            _table.push_back(point);
            _u.push_back(k == count ? 0.0f : u);  // the end is the next segment's start
        }
        glm::vec3 centre(0);
        for (std::size_t i = first; i < _table.size(); ++i) centre += _table[i];
        s.centre = centre / static_cast<float>(_table.size() - first);
        s.radius = 0;
        for (std::size_t i = first; i < _table.size(); ++i)
            s.radius = std::max(s.radius, glm::length(_table[i] - s.centre));
    }
    _first.push_back(_table.size() - 1);
    _u.back() = 1;
}

glm::vec3 PathCurve::Evaluate(const Segment& s, float u, glm::vec3* derivative) const {
    // Barry and Goldman's pyramid, and its derivative by the product rule.
    const float t = s.t1 + u * (s.t2 - s.t1);
    const float d10 = s.t1 - s.t0, d21 = s.t2 - s.t1, d32 = s.t3 - s.t2, d20 = s.t2 - s.t0, d31 = s.t3 - s.t1;
    const glm::vec3 a1 = ((s.t1 - t) * s.p0 + (t - s.t0) * s.p1) / d10;
    const glm::vec3 a2 = ((s.t2 - t) * s.p1 + (t - s.t1) * s.p2) / d21;
    const glm::vec3 a3 = ((s.t3 - t) * s.p2 + (t - s.t2) * s.p3) / d32;
    const glm::vec3 b1 = ((s.t2 - t) * a1 + (t - s.t0) * a2) / d20;
    const glm::vec3 b2 = ((s.t3 - t) * a2 + (t - s.t1) * a3) / d31;
    if (derivative) {
        const glm::vec3 da1 = (s.p1 - s.p0) / d10, da2 = (s.p2 - s.p1) / d21, da3 = (s.p3 - s.p2) / d32;
        const glm::vec3 db1 = (a2 - a1) / d20 + ((s.t2 - t) * da1 + (t - s.t0) * da2) / d20;
        const glm::vec3 db2 = (a3 - a2) / d31 + ((s.t3 - t) * da2 + (t - s.t1) * da3) / d31;
        *derivative = (b2 - b1) / d21 + ((s.t2 - t) * db1 + (t - s.t1) * db2) / d21;
    }
    return ((s.t2 - t) * b1 + (t - s.t1) * b2) / d21;
}

CurvePoint PathCurve::AtSegment(std::size_t segment, double u) const {
    glm::vec3 derivative;
    CurvePoint out;
    out.position = Evaluate(_segments[segment], static_cast<float>(u), &derivative);
    const float length = glm::length(derivative);
    out.tangent =
        length > 1e-12f ? derivative / length : glm::normalize(_segments[segment].p2 - _segments[segment].p1);
    return out;
}

double PathCurve::UAtDistance(double distance, std::size_t& segment) const {
    const double d = std::clamp(distance, 0.0, Length());
    // The first table point past d; the span before it holds d.
    auto it = std::upper_bound(_distances.begin(), _distances.end(), d);
    std::size_t hi = static_cast<std::size_t>(it - _distances.begin());
    hi = std::clamp<std::size_t>(hi, 1, _distances.size() - 1);
    const std::size_t lo = hi - 1;
    const double span = _distances[hi] - _distances[lo];
    const double frac = span > 0 ? std::clamp((d - _distances[lo]) / span, 0.0, 1.0) : 0.0;
    segment =
        static_cast<std::size_t>(std::upper_bound(_first.begin(), _first.end(), lo) - _first.begin()) - 1;
    const double uHi = hi == _first[segment + 1] ? 1.0 : _u[hi];
    return _u[lo] + frac * (uHi - _u[lo]);
}

CurvePoint PathCurve::AtDistance(double distance) const {
    if (_segments.empty()) return {_points.empty() ? glm::vec3(0) : _points.front(), {0, 0, 1}};
    std::size_t segment = 0;
    const double u = UAtDistance(distance, segment);
    return AtSegment(segment, u);
}

double PathCurve::NearestDistance(glm::vec3 p, double from, double to) const {
    if (_segments.empty()) return 0;
    from = std::clamp(from, 0.0, Length());
    to = std::clamp(to, 0.0, Length());
    if (to < from) std::swap(from, to);
    // Every table point and chord of a span lies within its sphere: a span wholly inside the range
    // bounds the answer from above, and a span whose sphere is farther than the best is skipped.
    float best = std::numeric_limits<float>::infinity();
    for (std::size_t s = 0; s < _segments.size(); ++s) {
        if (_distances[_first[s]] < from || _distances[_first[s + 1]] > to) continue;
        const float reach = glm::length(p - _segments[s].centre) + _segments[s].radius;
        best = std::min(best, reach * reach);
    }
    double bestDistance = from;
    float bestSquared = std::numeric_limits<float>::infinity();
    for (std::size_t s = 0; s < _segments.size(); ++s) {
        const std::size_t first = _first[s], last = _first[s + 1];
        if (_distances[last] < from || _distances[first] > to) continue;
        const float gap = glm::length(p - _segments[s].centre) - _segments[s].radius;
        if (gap > 0 && gap * gap > best) continue;
        for (std::size_t i = first; i < last; ++i) {
            const double d0 = _distances[i], d1 = _distances[i + 1];
            if (d1 < from || d0 > to) continue;
            const double span = d1 - d0;
            if (span <= 0) continue;
            const double lo = std::max(0.0, (from - d0) / span), hi = std::min(1.0, (to - d0) / span);
            const glm::vec3 a = _table[i], ab = _table[i + 1] - a;
            const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), static_cast<float>(lo),
                                       static_cast<float>(hi));
            const glm::vec3 q = a + t * ab;
            const float squared = glm::dot(p - q, p - q);
            if (squared < bestSquared) {
                bestSquared = squared;
                bestDistance = d0 + t * span;
            }
        }
        best = std::min(best, bestSquared);
    }
    // The chords cut the curve's corners a little: settle on the curve itself near the chord's answer.
    const std::size_t index = std::min<std::size_t>(
        static_cast<std::size_t>(std::upper_bound(_distances.begin(), _distances.end(), bestDistance) -
                                 _distances.begin()),
        _distances.size() - 1);
    const double window = _distances[index] - _distances[index > 0 ? index - 1 : 0];
    double lo = std::max(from, bestDistance - window), hi = std::min(to, bestDistance + window);
    const auto squaredAt = [&](double d) {
        const glm::vec3 q = AtDistance(d).position;
        return glm::dot(p - q, p - q);
    };
    // Where the curve stops coming nearer: the way to p turns from ahead of the tangent to behind it.
    // Its sign changes linearly there, so bisection finds it far more finely than distances could.
    const auto ahead = [&](double d) {
        const CurvePoint q = AtDistance(d);
        return glm::dot(p - q.position, q.tangent);
    };
    if (ahead(lo) > 0 && ahead(hi) < 0) {
        for (int i = 0; i < 40 && hi - lo > 1e-9; ++i) {
            const double mid = 0.5 * (lo + hi);
            (ahead(mid) > 0 ? lo : hi) = mid;
        }
        const double refined = 0.5 * (lo + hi);
        if (squaredAt(refined) <= squaredAt(bestDistance) + 1e-6f) return refined;
    }
    return bestDistance;
}

}  // namespace oob
