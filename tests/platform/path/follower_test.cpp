// The follower in a running scene: fixed-step advance, the held end, yaw, and the ragdoll's
// project / write / rebuild round trip.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "platform/core/Scene.h"
#include "platform/path/PathFollower.h"

namespace oob {
namespace {

// Records the follower's object after every fixed step (created after the follower, so it runs after it).
class StepProbe : public Component {
public:
    using Component::Component;
    void OnFixedStep() override { positions.push_back(Object().WorldPosition()); }
    std::vector<glm::vec3> positions;
};

// Stands for the InterpolatedMotion that the player root carries before its follower.
class StepStart : public Component {
public:
    using Component::Component;
    void OnFixedStep() override { positions.push_back(Object().WorldPosition()); }
    std::vector<glm::vec3> positions;
};

struct Rig {
    Scene scene;
    Path* path = nullptr;
    PathFollower* follower = nullptr;
    StepProbe* probe = nullptr;
    StepStart* start = nullptr;

    explicit Rig(std::vector<glm::vec3> points, float speed = 0, glm::vec3 levelOffset = {0, 0, 0}) {
        Scene::Build build(scene);
        SceneObject& level = scene.CreateObject("Level");
        level.SetLocalPosition(levelOffset);
        SceneObject& pathObject = scene.CreateObject("Path", &level);
        path = &pathObject.AddComponent<Path>();
        path->points = std::move(points);
        SceneObject& player = scene.CreateObject("Player", &level);
        start = &player.AddComponent<StepStart>();
        follower = &player.AddComponent<PathFollower>();
        follower->followSpeed = speed;
        probe = &player.AddComponent<StepProbe>();
    }
    SceneObject& Player() const { return follower->Object(); }
};

const std::vector<glm::vec3> kStraight = {{0, 0, 0}, {0, 0, 10}};
const std::vector<glm::vec3> kBend = {{0, 0, 0}, {0, 0, 8}, {4, 0, 12}, {12, 0, 12}};

TEST(PathFollower, FindsTheLevelsPathAndStartsAtItsStart) {
    Rig rig(kBend, 0, {5, 1, -3});
    EXPECT_EQ(rig.follower->GetPath(), rig.path);
    EXPECT_EQ(rig.follower->Progress(), 0.0);
    EXPECT_LT(glm::length(rig.Player().WorldPosition() - glm::vec3(5, 1, -3)), 1e-5f);
}

TEST(PathFollower, ProgressIsHeldAtExactlyOneAtTheEnd) {
    Rig rig(kBend, 7);
    const double length = rig.path->Length();
    double last = 0;
    int framesAtEnd = 0;
    for (int frame = 0; frame < 600 && framesAtEnd < 60; ++frame) {
        rig.scene.Frame(1.0 / 60);
        EXPECT_GE(rig.follower->Progress(), last);  // never loops back
        last = rig.follower->Progress();
        if (last == 1.0) ++framesAtEnd;
    }
    EXPECT_EQ(framesAtEnd, 60);
    EXPECT_EQ(rig.follower->Progress(), 1.0);
    EXPECT_DOUBLE_EQ(rig.follower->Sample().distance, length);
    EXPECT_LT(glm::length(rig.Player().WorldPosition() - kBend.back()), 1e-4f);
}

TEST(PathFollower, BackwardsIsHeldAtTheStart) {
    Rig rig(kStraight, 5);
    for (int i = 0; i < 30; ++i) rig.scene.Frame(1.0 / 60);
    rig.follower->SetFollowSpeed(-20);
    for (int i = 0; i < 60; ++i) rig.scene.Frame(1.0 / 60);
    EXPECT_EQ(rig.follower->Progress(), 0.0);
    EXPECT_EQ(rig.Player().WorldPosition(), glm::vec3(0, 0, 0));
}

TEST(PathFollower, MovesAtItsSpeedAlongACurve) {
    Rig rig(kBend, 6);
    rig.scene.Frame(0.02);  // one step
    rig.probe->positions.clear();
    for (int i = 0; i < 50; ++i) rig.scene.Frame(0.02);
    ASSERT_EQ(rig.probe->positions.size(), 50u);
    // Each step covers 6 × 0.02 along the curve, through the bend as on the straight.
    for (std::size_t i = 1; i < rig.probe->positions.size(); ++i) {
        const float step = glm::length(rig.probe->positions[i] - rig.probe->positions[i - 1]);
        EXPECT_NEAR(step, 0.12f, 0.12f * 0.01f) << "step " << i;
    }
    EXPECT_NEAR(rig.follower->Sample().distance, 51 * 0.12, 1e-9);
}

TEST(PathFollower, ALongFrameAdvancesInFixedStepsNotInOneJump) {
    struct Case {
        double frame;
        std::size_t steps;
    };
    // 0.1 s is the longest frame the loop takes (5 steps); longer ones are cut to it.
    for (const Case& c : {Case{0.1, 5}, Case{0.5, 5}, Case{0.05, 2}}) {
        Rig rig(kStraight, 10);
        rig.scene.Frame(c.frame);
        ASSERT_EQ(rig.probe->positions.size(), c.steps) << "frame " << c.frame;
        for (std::size_t i = 0; i < c.steps; ++i) {
            EXPECT_NEAR(rig.probe->positions[i].z, 0.2f * static_cast<float>(i + 1), 1e-4f)
                << "frame " << c.frame << ", step " << i;
        }
    }
}

TEST(PathFollower, AComponentBeforeItSeesWhereEachStepBegan) {
    // What drawing between steps needs: the pose at the start of the step, then the pose after it.
    Rig rig(kBend, 5);
    for (int i = 0; i < 20; ++i) rig.scene.Frame(1.0 / 60);
    ASSERT_EQ(rig.start->positions.size(), rig.probe->positions.size());
    ASSERT_GT(rig.probe->positions.size(), 2u);
    EXPECT_EQ(rig.start->positions[0], glm::vec3(0, 0, 0));
    for (std::size_t i = 1; i < rig.probe->positions.size(); ++i) {
        EXPECT_EQ(rig.start->positions[i], rig.probe->positions[i - 1]) << "step " << i;
        EXPECT_NE(rig.start->positions[i], rig.probe->positions[i]) << "step " << i;
    }
}

TEST(PathFollower, NoMoveBetweenStepsAndNoneAtTimeScaleZero) {
    Rig rig(kStraight, 10);
    rig.scene.Frame(0.01);  // half a step
    EXPECT_EQ(rig.follower->Progress(), 0.0);
    rig.scene.GetTime().timeScale = 0;
    for (int i = 0; i < 10; ++i) rig.scene.Frame(0.05);
    EXPECT_EQ(rig.follower->Progress(), 0.0);
}

TEST(PathFollower, TakesThePathsYawButStaysUpright) {
    // Up a ramp and round a bend.
    Rig rig({{0, 0, 0}, {0, 2, 6}, {0, 2, 8}, {6, 2, 14}, {12, 2, 14}}, 4);
    for (int i = 0; i < 400; ++i) {
        rig.scene.Frame(1.0 / 60);
        const glm::quat rotation = rig.Player().WorldRotation();
        const glm::vec3 forward = rotation * glm::vec3(0, 0, 1);
        glm::vec3 flat = rig.follower->Sample().forward;
        flat.y = 0;
        flat = glm::normalize(flat);
        EXPECT_NEAR(glm::dot(forward, flat), 1.0f, 1e-4f);
        EXPECT_NEAR(glm::dot(rotation * glm::vec3(0, 1, 0), glm::vec3(0, 1, 0)), 1.0f, 1e-5f);
    }
    // At the end it looks along +x.
    EXPECT_NEAR((rig.Player().WorldRotation() * glm::vec3(0, 0, 1)).x, 1.0f, 1e-3f);
}

TEST(PathFollower, ProjectWriteAndRebuildMoveItToTheNearestPlace) {
    Rig rig(kBend, 0);
    // Where a ragdoll came to rest, off to the side of the bend.
    const glm::vec3 rest(5, 0.3f, 10);
    rig.follower->Project(rest);
    const PathSample projected = rig.follower->Sample();
    EXPECT_GT(projected.progress, 0.0);
    EXPECT_LT(projected.progress, 1.0);
    EXPECT_EQ(rig.Player().WorldPosition(), glm::vec3(0, 0, 0));  // nothing moves before the rebuild
    rig.follower->Rebuild();
    EXPECT_LT(glm::length(rig.Player().WorldPosition() - projected.position), 1e-5f);
    // The offset to the rest point is across the path, not along it.
    EXPECT_NEAR(glm::dot(rest - projected.position, projected.forward), 0.0f, 1e-3f);
    // It goes on from there.
    rig.follower->SetFollowSpeed(5);
    rig.scene.Frame(0.02);
    EXPECT_NEAR(rig.follower->Sample().distance, projected.distance + 0.1, 1e-6);
}

TEST(PathFollower, WrittenSampleIsTakenAgainFromThePathOnRebuild) {
    Rig rig(kStraight, 0);
    PathSample sample = rig.follower->Sample();
    sample.distance = 4;
    rig.follower->SetSample(sample);
    rig.follower->Rebuild();
    EXPECT_NEAR(rig.follower->Progress(), 0.4, 1e-9);
    EXPECT_LT(glm::length(rig.Player().WorldPosition() - glm::vec3(0, 0, 4)), 1e-5f);
}

TEST(PathFollower, WithoutAPathItStaysPut) {
    Scene scene;
    PathFollower* follower;
    {
        Scene::Build build(scene);
        SceneObject& player = scene.CreateObject("Player");
        player.SetLocalPosition({1, 2, 3});
        follower = &player.AddComponent<PathFollower>();
        follower->followSpeed = 5;
    }
    for (int i = 0; i < 10; ++i) scene.Frame(0.02);
    follower->Project({4, 4, 4});
    follower->Rebuild();
    EXPECT_EQ(follower->Progress(), 0.0);
    EXPECT_EQ(follower->Object().WorldPosition(), glm::vec3(1, 2, 3));
}

}  // namespace
}  // namespace oob
