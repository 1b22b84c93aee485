#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "platform/camera/Camera.h"
#include "platform/camera/CameraBrain.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/Scene.h"

namespace oob {
namespace {

constexpr double kFrame = 1.0 / 60;

// A main camera with its brain and two virtual cameras, A and B, ten units apart.
class BrainTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& main = scene.CreateObject("Main Camera");
        camera = &main.AddComponent<Camera>();
        brain = &main.AddComponent<CameraBrain>();
        a = &AddVirtual("A", {0, 5, 0}, 60);
        b = &AddVirtual("B", {10, 5, 0}, 40);
    }

    VirtualCamera& AddVirtual(const char* name, glm::vec3 position, float fov) {
        auto& object = scene.CreateObject(name);
        object.SetLocalPosition(position);
        auto& virtualCamera = object.AddComponent<VirtualCamera>();
        virtualCamera.fieldOfView = fov;
        return virtualCamera;
    }

    glm::vec3 CameraAt() const { return camera->Object().WorldPosition(); }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) scene.Frame(kFrame);
    }

    Scene scene;
    Camera* camera = nullptr;
    CameraBrain* brain = nullptr;
    VirtualCamera* a = nullptr;
    VirtualCamera* b = nullptr;
};

TEST_F(BrainTest, PicksTheHighestPriorityAndOnTiesTheLatestEnabled) {
    a->priority = 1;
    Frames(1);  // the first view is a cut
    EXPECT_EQ(brain->LiveCamera(), a);
    EXPECT_EQ(CameraAt(), glm::vec3(0, 5, 0));
    EXPECT_FLOAT_EQ(camera->fieldOfView, 60);

    b->priority = 1;
    b->SetEnabled(false);
    Frames(1);
    b->SetEnabled(true);
    Frames(1);
    EXPECT_EQ(brain->LiveCamera(), b);
    a->Object().SetActive(false);
    Frames(1);
    EXPECT_EQ(brain->LiveCamera(), b);
    a->Object().SetActive(true);
    Frames(1);
    EXPECT_EQ(brain->LiveCamera(), a);
    a->priority = 0;
    Frames(1);
    EXPECT_EQ(brain->LiveCamera(), b);
}

TEST_F(BrainTest, BlendsToTheNewViewOverOneSecondOfGameTime) {
    a->priority = 1;
    Frames(1);
    b->priority = 2;
    Frames(1);  // the change: the camera starts where it is
    EXPECT_TRUE(brain->IsBlending());
    EXPECT_EQ(CameraAt(), glm::vec3(0, 5, 0));

    Frames(30);
    const glm::vec3 half = CameraAt();
    EXPECT_GT(half.x, 1);
    EXPECT_LT(half.x, 9);
    EXPECT_NEAR(half.x, 5, 1e-3f);  // the ease in-out is symmetric
    EXPECT_NEAR(half.y, 5, 1e-4f);
    EXPECT_NEAR(camera->fieldOfView, 50, 1e-3f);

    scene.GetTime().timeScale = 0;  // game time stands still, and so does the blend
    Frames(10);
    EXPECT_EQ(CameraAt(), half);
    scene.GetTime().timeScale = 1;

    Frames(30);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_NEAR(CameraAt().x, 10, 1e-4f);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 40);
}

TEST_F(BrainTest, BlendTimeZeroCuts) {
    brain->blendTime = 0;
    a->priority = 1;
    Frames(1);
    b->priority = 2;
    Frames(1);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_EQ(CameraAt(), glm::vec3(10, 5, 0));
}

TEST_F(BrainTest, FollowKeepsTheFirstOffsetAndLookAtAimsAtTheTarget) {
    auto& target = scene.CreateObject("Target");
    target.SetLocalPosition({0, 0, 20});
    a->follow = &target;
    a->lookAt = &target;
    a->Object().SetLocalPosition({0, 5, 30});  // 5 up and 10 behind the target
    a->priority = 1;
    Frames(1);  // first enabled: the offset is taken
    for (int frame = 0; frame < 5; ++frame) {
        target.SetLocalPosition(target.LocalPosition() + glm::vec3(0.5f, 0, -2));
        Frames(1);
        const glm::vec3 eye = CameraAt();
        EXPECT_NEAR(glm::distance(eye, target.WorldPosition() + glm::vec3(0, 5, 10)), 0, 1e-4f);
        const glm::vec3 forward = camera->Object().WorldRotation() * glm::vec3(0, 0, -1);
        EXPECT_NEAR(glm::dot(forward, glm::normalize(target.WorldPosition() - eye)), 1, 1e-5f);
    }

    // A new target is followed from where the view is now, as when the run camera freezes on a fail.
    const glm::vec3 before = CameraAt();
    auto& frozen = scene.CreateObject("Frozen");
    frozen.SetLocalPosition(target.WorldPosition() + glm::vec3(3, 0, 0));
    a->follow = &frozen;
    target.SetLocalPosition({100, 0, 0});
    Frames(1);
    EXPECT_NEAR(glm::distance(CameraAt(), before), 0, 1e-4f);
    frozen.SetLocalPosition(frozen.LocalPosition() + glm::vec3(0, 1, 0));
    Frames(1);
    EXPECT_NEAR(glm::distance(CameraAt(), before + glm::vec3(0, 1, 0)), 0, 1e-4f);
}

TEST_F(BrainTest, AnOffsetInTheTargetsFrameTurnsWithItsHeadingButNotWithItsTilt) {
    auto& target = scene.CreateObject("Target");
    target.SetLocalPosition({0, 0, 20});
    a->follow = &target;
    a->followInTargetFrame = true;
    a->Object().SetLocalPosition({0, 4, 13});  // 4 up and 7 behind a target heading along +z
    a->priority = 1;
    Frames(1);
    // Heading along +x now, as on a path that bent right: "behind" is -x.
    target.SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    Frames(1);
    EXPECT_NEAR(glm::distance(CameraAt(), target.WorldPosition() + glm::vec3(-7, 4, 0)), 0, 1e-4f);
    // A tumbling target (pitched nose down) keeps the same view: only its yaw counts.
    target.SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)) *
                            glm::angleAxis(glm::radians(40.0f), glm::vec3(1, 0, 0)));
    Frames(1);
    EXPECT_NEAR(glm::distance(CameraAt(), target.WorldPosition() + glm::vec3(-7, 4, 0)), 0, 1e-4f);
}

}  // namespace
}  // namespace oob
