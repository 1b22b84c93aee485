// The shipped game in-process, headless, on a data dir of the test's own, built at one level: the
// tutorial tests drive its pointer frame by frame and read the tutorials, the time scale and the UI.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "TempDir.h"
#include "app/Game.h"
#include "game/LevelManager.h"
#include "game/UIManager.h"
#include "oobleck/OobleckSimulation.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UIRect.h"
#include "player/PlayerJumpControll.h"
#include "player/PlayerPhysics.h"
#include "tutorial/FirstTutorial.h"

namespace oob::test {

struct TutorialRun {
    static constexpr int kFirstLevel = 0;
    static constexpr int kGlassLevel = 1;

    TempDir data;
    std::unique_ptr<Game> game;

    explicit TutorialRun(int level) {
        Log::SetEchoToStderr(false);
        Options options;
        options.headless = true;
        options.dataDir = data.Path().string();
        options.contentDir = OOBLECK_SOURCE_CONTENT;
        options.level = level;
        std::ostringstream err;
        int code = 0;
        game = Game::Create(options, err, code);
        EXPECT_TRUE(game) << err.str();
    }
    ~TutorialRun() {
        if (game) {
            std::ostringstream out;
            game->Finish(out);
        }
        game.reset();
        Log::SetEchoToStderr(true);
    }

    Scene& GetScene() { return game->GetScene(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) game->Frame(1.0 / 60);
    }
    // Frames until done() holds, at most limit of them; whether it came.
    bool FramesUntil(const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit && !done(); ++i) Frames(1);
        return done();
    }
    // The pointer on the play area, away from every button.
    void Press() { game->PointerDown({0.5f, 0.5f}); }
    void Release() { game->PointerUp({0.5f, 0.5f}); }
    void TapButton(const std::string& name) {
        const auto centre = ScreenCentre01(GetScene(), name);
        ASSERT_TRUE(centre) << name;
        game->PointerDown(*centre);
        Frames(1);
        game->PointerUp(*centre);
        Frames(1);
    }
    void Play() {
        Frames(2);
        TapButton("StartButton");
        ASSERT_EQ(UIManager::Default().CurentState(), UIManager::State::Process);
    }

    double TimeScale() { return GetScene().GetTime().timeScale; }
    std::string Prompt() { return Label("TutorialTitle").text; }
    TextLabel& Label(const std::string& name) {
        SceneObject* object = GetScene().FindObject(name);
        EXPECT_TRUE(object) << name;
        return *object->GetComponent<TextLabel>();
    }
    SceneObject& LevelRoot() { return LevelManager::Default().Object().Child(0); }
    FirstTutorial* Tutorial() { return LevelRoot().GetComponent<FirstTutorial>(); }
    PlayerPhysics& Body() { return *LevelRoot().GetComponentInChildren<PlayerPhysics>(); }
    PlayerJumpControll& Jump() { return *LevelRoot().GetComponentInChildren<PlayerJumpControll>(); }
    std::vector<OobleckSimulation*> Pools() {
        return LevelRoot().GetComponentsInChildren<OobleckSimulation>();
    }
    float StartPanelOpacity() {
        return GetScene().FindObject("StartPanel")->GetComponent<OpacityGroup>()->Opacity();
    }

    // Into the first pool: play, and run until the tutorial hands control over at the pool's centre.
    void ReachTapLesson() {
        Play();
        ASSERT_TRUE(FramesUntil([&] { return Tutorial()->IsControllable(); }, 600))
            << "never rested in a pool";
    }
    // Tap out of the pool, a press every 8 frames held for 4, until the lead-in takes control away.
    void TapOut() {
        ReachTapLesson();
        for (int frame = 0; frame < 900 && Tutorial()->IsControllable(); ++frame) {
            if (frame % 8 == 0) Press();
            if (frame % 8 == 4) Release();
            Frames(1);
        }
        Release();
        Frames(1);
        ASSERT_FALSE(Tutorial()->IsControllable()) << "never got out of the pool";
    }
    // Through the lead-in and the slow-down to the frozen game.
    void ReachFreeze() {
        TapOut();
        ASSERT_TRUE(FramesUntil([&] { return Tutorial()->IsJumpTutorial(); }, 300)) << "never froze";
    }
};

}  // namespace oob::test
