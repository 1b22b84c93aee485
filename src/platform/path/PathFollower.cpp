/*
 * The current sample is the whole state of the motion: a fixed step adds to its distance, samples
 * the path there and copies position and yaw to the object. Without a path the object is left
 * where it is.
 */
#include "platform/path/PathFollower.h"

#include <algorithm>

#include "platform/core/SceneObject.h"
#include "platform/core/StateHash.h"
#include "platform/core/Time.h"

namespace oob {

void PathFollower::OnCreated() {
    if (!path) path = Ref<Path>(Path::FindFor(Object()));
    if (!path) return;
    _sample = path->SampleAtDistance(startDistance);
    Place();
}

void PathFollower::HashState(StateHash& hash) const {
    hash.Add(_sample.progress);
    hash.Add(_sample.distance);
    hash.Add(followSpeed);
}

void PathFollower::OnFixedStep() {
    if (!path) return;
    // Goes on from the stored sample, so one projected or set since the last step is the new
    // starting place.
    const double distance = _sample.distance + static_cast<double>(followSpeed) * Time::kFixedStep;
    // Held at the ends: the sample's progress is then exactly 0 or 1.0.
    _sample = path->SampleAtDistance(std::clamp(distance, 0.0, path->Length()));
    Place();
}

void PathFollower::Project(glm::vec3 world, double fromProgress, double toProgress) {
    if (path) _sample = path->Project(world, fromProgress, toProgress);
}

void PathFollower::Rebuild() {
    if (!path) return;
    // Only the distance is kept; the other values are read afresh.
    _sample = path->SampleAtDistance(_sample.distance);
    Place();
}

void PathFollower::Place() {
    Object().SetWorldPosition(_sample.position);
    Object().SetWorldRotation(_sample.YawRotation());
}

}  // namespace oob
