// The level's path: control points authored local to this object, joined by a centripetal
// Catmull-Rom curve. PathFollower moves the player along it and PathPlacement puts level pieces on it.
// Everything it answers is in world space and world units.
#pragma once

#include <vector>

#include "platform/content/FieldOptions.h"
#include "platform/core/Component.h"
#include "platform/path/PathCurve.h"
#include "platform/path/PathSample.h"

namespace oob {

class Path : public Component {
public:
    using Component::Component;

    // Local to this object; at least two different points make a path of some length.
    std::vector<glm::vec3> points;

    template <class F>
    static void Describe(F& f) {
        f.Field("points", &Path::points, NonEmpty{});
    }

    // The curve is built from the points, placed by this object's world transform, when first asked
    // for (any creation step may come first). After changing points or moving the object, Rebuild().
    void Rebuild();

    double Length() const;
    // The place this far from the start, clamped to the path; at or past Length() the progress is 1.0.
    PathSample SampleAtDistance(double distance) const;
    // The place at this share of the length, clamped to 0..1.
    PathSample SampleAtProgress(double progress) const;
    // The place nearest to a world point, among those with progress fromProgress..toProgress.
    PathSample Project(glm::vec3 world, double fromProgress = 0, double toProgress = 1) const;

    double ProgressAt(double distance) const;  // exactly 1.0 at or past the end, 0 on an empty path
    double DistanceAt(double progress) const;

    // The Path a follower or placement on object uses when none is authored: the first one below the
    // nearest ancestor (the object itself first) that has one below it; null when there is none.
    static Path* FindFor(const SceneObject& object);

    const PathCurve& Curve() const;

private:
    void Build() const;
    mutable PathCurve _curve;
    mutable bool _built = false;
};

}  // namespace oob
