// Carries its object along a Path at a follow speed in world units per second: the object takes the
// path's position and yaw. The player root carries one (PlayerLifecycle writes the speed every frame);
// the ragdoll projects onto the path, writes the sample and rebuilds when it stands up again.
// It moves in the fixed step, so a long frame never carries it through a pane between two steps; put
// an InterpolatedMotion before it on the same object so it is drawn smoothly between steps.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/path/Path.h"
#include "platform/path/PathSample.h"

namespace oob {

class PathFollower : public Component {
public:
    using Component::Component;

    // Empty: the path Path::FindFor finds, looked up once when created.
    Ref<Path> path;
    float followSpeed = 0;    // world units per second along the path; negative goes back
    float startDistance = 0;  // where it starts, world units from the path's start

    template <class F>
    static void Describe(F& f) {
        f.Field("path", &PathFollower::path);
        f.Field("followSpeed", &PathFollower::followSpeed);
        f.Field("startDistance", &PathFollower::startDistance);
    }

    // Places the object at startDistance. In the ordinary creation order, so that an InterpolatedMotion
    // listed before it on the object also takes its fixed step first and remembers where the step began;
    // the body's colliders below come after their parent's components.
    void OnCreated() override;
    // Advances by followSpeed × the fixed step, held at the ends: at the end the progress is exactly 1.0
    // and stays there (no loop); then places the object.
    void OnFixedStep() override;
    // The progress along the path and the speed.
    void HashState(StateHash& hash) const override;

    float FollowSpeed() const { return followSpeed; }
    void SetFollowSpeed(float speed) { followSpeed = speed; }
    // 0 at the start, exactly 1.0 at the end.
    double Progress() const { return _sample.progress; }

    // The current sample. Writing it does not move the object until the next step or Rebuild().
    const PathSample& Sample() const { return _sample; }
    void SetSample(const PathSample& sample) { _sample = sample; }
    // The current sample := the place of the path nearest to a world point, within the progress range.
    void Project(glm::vec3 world, double fromProgress = 0, double toProgress = 1);
    // At once: the sample is taken again from the path at its distance (after the path changed, or
    // after a SetSample) and the object is placed there with the path's yaw.
    void Rebuild();

    Path* GetPath() const { return path.Get(); }

private:
    void Place();
    PathSample _sample;
};

}  // namespace oob
