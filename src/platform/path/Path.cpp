/*
 * Answers distance and progress queries on a world-space curve that the first query builds and
 * later ones reuse. Progress is turned into distance first, and every sample passes through
 * SampleAtDistance, which clamps it. Moving the object or its points changes nothing here until
 * Rebuild.
 */
#include "platform/path/Path.h"

#include <algorithm>

#include "platform/core/SceneObject.h"

namespace oob {

void Path::Rebuild() { Build(); }

void Path::Build() const {
    std::vector<glm::vec3> world;
    world.reserve(points.size());
    for (const glm::vec3& point : points) world.push_back(Object().TransformPoint(point));
    _curve = PathCurve(std::move(world));
    _built = true;
}

const PathCurve& Path::Curve() const {
    if (!_built) Build();
    return _curve;
}

double Path::Length() const { return Curve().Length(); }

double Path::ProgressAt(double distance) const {
    const double length = Length();
    if (distance >= length) return 1.0;
    if (distance <= 0) return 0.0;
    return distance / length;
}

double Path::DistanceAt(double progress) const {
    if (progress >= 1.0) return Length();
    // On a path 8 long, 0.25 gives 2 and -0.5 gives 0.
    return std::max(0.0, progress) * Length();
}

PathSample Path::SampleAtDistance(double distance) const {
    const PathCurve& curve = Curve();
    const double d = std::clamp(distance, 0.0, curve.Length());
    const CurvePoint point = curve.AtDistance(d);
    return {ProgressAt(d), d, point.position, point.tangent};
}

PathSample Path::SampleAtProgress(double progress) const { return SampleAtDistance(DistanceAt(progress)); }

PathSample Path::Project(glm::vec3 world, double fromProgress, double toProgress) const {
    // The curve searches by distance, so on a path 20 long progress 0.25 to 0.5 becomes 5 to 10.
    return SampleAtDistance(Curve().NearestDistance(world, DistanceAt(fromProgress), DistanceAt(toProgress)));
}

Path* Path::FindFor(const SceneObject& object) {
    for (const SceneObject* at = &object; at; at = at->Parent()) {
        // Each step up searches a wider subtree, so a sibling's Path wins over one farther away.
        if (Path* found = at->GetComponentInChildren<Path>(true)) return found;
    }
    return nullptr;
}

}  // namespace oob
