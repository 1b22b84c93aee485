/*
 * Checks how CameraSystem hands priority from one virtual camera to another, and how it reacts to
 * the state of UIManager. Each test builds the same small scene in a CameraFixture, runs one
 * frame, then writes states to either object and reads back priorities and camera targets. The two
 * state machines are separate: a UI state change leaves the priorities alone, but a UI failure
 * changes what the run camera looks at.
 */
#include "game/CameraSystem.h"
#include "game/UIManager.h"
#include "platform/core/Scene.h"

#include <gtest/gtest.h>

namespace oob {
namespace {

struct CameraFixture {
    Scene scene;
    UIManager* ui;
    CameraSystem* cameras;
    VirtualCamera* cams[3];
    SceneObject* player;
    CameraFixture() {
        // Stays open until the constructor returns, so every panel and camera reference below is
        // assigned while the build is still in progress.
        Scene::Build build(scene);
        Panel* panels[4];
        for (auto& panel : panels) {
            auto& object = scene.CreateObject("panel");
            object.AddComponent<OpacityGroup>();
            panel = &object.AddComponent<Panel>();
        }
        ui = &scene.CreateObject("ui").AddComponent<UIManager>();
        ui->_startPanel = panels[0];
        ui->_processPanel = panels[1];
        ui->_winPanel = panels[2];
        ui->_failPanel = panels[3];
        // The player and the cameras sit under this object and the UI does not, so a test can
        // destroy the level and still use the UI.
        auto& level = scene.CreateObject("level");
        player = &scene.CreateObject("player", &level);
        auto& system = scene.CreateObject("cameras", &level);
        cameras = &system.AddComponent<CameraSystem>();
        const int priorities[] = {1, 0, 0};
        for (int i = 0; i < 3; ++i) {
            cams[i] = &scene.CreateObject("cam", &system).AddComponent<VirtualCamera>();
            cams[i]->priority = priorities[i];
        }
        cams[1]->lookAt = player;
        cams[1]->follow = player;
        cameras->_startCam = cams[0];
        cameras->_processCam = cams[1];
        cameras->_winCam = cams[2];
    }
    std::vector<int> Priorities() const { return {cams[0]->priority, cams[1]->priority, cams[2]->priority}; }
};

TEST(CameraSystem, StateWritesMoveThePrioritiesAndRepeatsChangeNothing) {
    CameraFixture f;
    f.scene.Frame(1.0 / 60);
    EXPECT_EQ(&CameraSystem::Default(), f.cameras);
    f.cameras->SetCurentState(CameraSystem::State::Process);
    EXPECT_EQ(f.Priorities(), (std::vector<int>{0, 1, 0}));
    f.cams[0]->priority = 5;  // a repeated write must not touch it
    f.cameras->SetCurentState(CameraSystem::State::Process);
    EXPECT_EQ(f.Priorities(), (std::vector<int>{5, 1, 0}));
    // Leaving Process lowers only that camera from 1 to 0 and raises the win camera; the 5
    // survives because a switch does not rewrite the third camera.
    f.cameras->SetCurentState(CameraSystem::State::Win);
    EXPECT_EQ(f.Priorities(), (std::vector<int>{5, 0, 1}));
}

TEST(CameraSystem, FailFreezesTheRunCameraWhereThePlayerWasAndOtherStatesDoNotTouchIt) {
    CameraFixture f;
    f.scene.Frame(1.0 / 60);
    f.player->SetLocalPosition({1, 2, 3});
    f.ui->SetCurentState(UIManager::State::Process);
    EXPECT_EQ(f.cams[1]->lookAt.Get(), f.player);
    EXPECT_EQ(f.Priorities(), (std::vector<int>{1, 0, 0})) << "only explicit writes switch cameras";
    f.ui->SetCurentState(UIManager::State::Fail);
    SceneObject* target = f.cams[1]->lookAt.Get();
    ASSERT_NE(target, f.player);
    EXPECT_EQ(target->Name(), "fail Target");
    EXPECT_EQ(f.cams[1]->follow.Get(), target);
    EXPECT_EQ(target->Parent(), f.cameras->Object().Parent());
    EXPECT_NEAR(glm::distance(target->WorldPosition(), glm::vec3(1, 2, 3)), 0, 1e-5);
    // Moving the player after the failure shows that the new target keeps its own position and
    // does not follow.
    f.player->SetLocalPosition({9, -9, 9});
    EXPECT_NEAR(glm::distance(target->WorldPosition(), glm::vec3(1, 2, 3)), 0, 1e-5);
    // The UI failure did not write the camera state, which is still the initial one.
    EXPECT_EQ(f.cameras->CurentState(), CameraSystem::State::Start);
}

TEST(CameraSystem, UnsubscribesWhenDestroyed) {
    CameraFixture f;
    f.scene.Frame(1.0 / 60);
    // Compared as a difference, so the test does not depend on how many other handlers are
    // subscribed.
    const auto handlers = f.ui->OnStateChanged.HandlerCount();
    f.cameras->Object().Parent()->DestroyImmediate();
    EXPECT_EQ(f.ui->OnStateChanged.HandlerCount(), handlers - 1);
    f.ui->SetCurentState(UIManager::State::Fail);  // must not reach the destroyed system
}

}  // namespace
}  // namespace oob
