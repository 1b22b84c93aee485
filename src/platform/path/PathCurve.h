// A centripetal Catmull-Rom curve through control points with an arc-length table, so it can be
// walked by distance at an even pace. Pure geometry in the points' own space: Path builds one from its
// authored points in world space; tests and benchmarks use it directly.
#pragma once

#include <glm/vec3.hpp>
#include <vector>

namespace oob {

struct CurvePoint {
    glm::vec3 position{0};
    glm::vec3 tangent{0, 0, 1};  // unit length; +z for a curve of fewer than two distinct points
};

class PathCurve {
public:
    // Spacing of the arc-length table in the points' units; walking by distance keeps its pace to
    // well under 1 % with it.
    static constexpr float kTableSpacing = 0.05f;

    PathCurve() = default;
    // Repeated neighbouring points are dropped. The curve passes through every remaining point and
    // ends at the first and the last. One point is a curve of length 0; none is an empty curve at 0.
    explicit PathCurve(std::vector<glm::vec3> points);

    const std::vector<glm::vec3>& Points() const { return _points; }
    // Arc length, measured on the table.
    double Length() const { return _distances.empty() ? 0.0 : _distances.back(); }

    // The point at this distance from the start, clamped to 0..Length().
    CurvePoint AtDistance(double distance) const;

    // Distance of the curve point nearest to p among those between from and to (distances, clamped
    // and ordered). Ties go to the smaller distance.
    double NearestDistance(glm::vec3 p, double from, double to) const;

private:
    struct Segment {
        glm::vec3 p0, p1, p2, p3;  // p1..p2 is the span; p0 and p3 shape it
        float t0, t1, t2, t3;      // centripetal knots
        glm::vec3 centre;          // of the table points of this span, for pruning projections
        float radius;
    };
    glm::vec3 Evaluate(const Segment& s, float u, glm::vec3* derivative) const;  // u in 0..1
    CurvePoint AtSegment(std::size_t segment, double u) const;
    double UAtDistance(double distance, std::size_t& segment) const;

    std::vector<glm::vec3> _points;
    std::vector<Segment> _segments;
    // The table: a point where segment s starts belongs to s (u = 0); the last point ends the last
    // segment (u = 1). Segment s holds table points _first[s] up to and including _first[s + 1].
    std::vector<std::size_t> _first;
    std::vector<double> _distances;  // cumulative, last = Length()
    std::vector<glm::vec3> _table;
    std::vector<float> _u;
};

}  // namespace oob
