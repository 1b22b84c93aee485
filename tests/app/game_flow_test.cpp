/*
 * Plays the shipped game inside the test process, stepping it by hand at a sixtieth of a second
 * per frame and reading labels, panels and states back from the live scene. A Session creates the
 * game on the test's data directory and shuts it down again, so a second Session on that directory
 * shows what was saved. Buttons are pressed through the pointer at their place on screen, while
 * wins, fails and coins are triggered directly on the managers. Those calls need a live Session.
 */
#include "app/Game.h"
#include "TempDir.h"
#include "game/LevelManager.h"
#include "platform/camera/Camera.h"
#include "game/UIManager.h"
#include "platform/core/Log.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UIRect.h"
#include "ui/MoneyManager.h"
#include "ui/ProcessPanel.h"

#include <gtest/gtest.h>

#include <sstream>

namespace oob {
namespace {

using State = UIManager::State;

// The shipped game, headless, on a data dir of the test's own.
struct Session {
    std::unique_ptr<Game> game;
    explicit Session(const TempDir& data) {
        Log::SetEchoToStderr(false);
        Options options;
        options.headless = true;
        options.dataDir = data.Path().string();
        options.contentDir = OOBLECK_SOURCE_CONTENT;
        std::ostringstream err;
        int code = 0;
        game = Game::Create(options, err, code);
        // A constructor cannot use the ASSERT macros, which return from the function, so a failed
        // start is only recorded here, and the destructor allows for a null game.
        EXPECT_TRUE(game) << err.str();
    }
    // Finish needs the game alive, so it runs before the reset. The log echo comes back last,
    // which keeps the shutdown quiet as well.
    ~Session() {
        if (game) {
            std::ostringstream out;
            game->Finish(out);
        }
        game.reset();
        Log::SetEchoToStderr(true);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) game->Frame(1.0 / 60);
    }
    // Press and release fall in separate frames, so the game steps once with the pointer down, and
    // a tap costs two frames. A missing object ends only this helper, and the calling test goes
    // on.
    void Tap(const std::string& name) {
        const auto centre = ScreenCentre01(game->GetScene(), name);
        ASSERT_TRUE(centre) << name;
        game->PointerDown(*centre);
        Frames(1);
        game->PointerUp(*centre);
        Frames(1);
    }
    // The label may sit on a child of the named object. Without one the result is empty, which
    // fails against the non-empty texts the tests expect.
    std::string Text(const std::string& name) {
        SceneObject* object = game->GetScene().FindObject(name);
        EXPECT_TRUE(object) << name;
        auto* label = object ? object->GetComponentInChildren<TextLabel>(true) : nullptr;
        return label ? label->text : "";
    }
    State Current() const { return UIManager::Default().CurentState(); }
};

TEST(GameFlow, FreshStartShowsLevelOneAndNoMoney) {
    TempDir data;
    Session run(data);
    run.Frames(2);
    EXPECT_EQ(run.Text("Title"), "Level 1");
    EXPECT_EQ(run.Text("Money"), "0<sprite index=0>");
    EXPECT_EQ(run.Current(), State::Start);
}

TEST(GameFlow, StartWinNextStartsLevelTwoAndFailRestartKeepsTheLevel) {
    TempDir data;
    Session run(data);
    run.Frames(2);
    run.Tap("StartButton");
    EXPECT_EQ(run.Current(), State::Process);
    run.Frames(30);

    UIManager::Default().SetCurentState(State::Win);  // the character reached the finish
    run.Frames(30);
    SceneObject* winPanel = run.game->GetScene().FindObject("WinPanel");
    ASSERT_TRUE(winPanel);
    // The title is looked up inside the panel because the start screen has a "Title" of its own,
    // the one that run.Text reads.
    EXPECT_EQ(winPanel->FindChild("Title")->GetComponent<TextLabel>()->text, "Level 1 passed!");
    SceneObject* track = run.game->GetScene().FindObject("Soundtrack Player");
    ASSERT_TRUE(track) << "music plays";
    // A raw pointer would stay non-null after the object was destroyed, so the later check goes
    // through a Ref.
    Ref<SceneObject> trackRef(track);
    run.Tap("NextButton");
    EXPECT_EQ(run.Current(), State::Start);
    // The index counts from zero: 1 is the level shown as "Level 2".
    EXPECT_EQ(LevelManager::Default().CurrentLevelIndex, 1);
    EXPECT_TRUE(trackRef) << "the same track plays on through the level change";
    run.Frames(30);
    EXPECT_EQ(run.Text("Title"), "Level 2");

    run.Tap("StartButton");
    run.Frames(30);
    UIManager::Default().SetCurentState(State::Fail);
    run.Frames(30);
    SceneObject* failPanel = run.game->GetScene().FindObject("FailPanel");
    EXPECT_EQ(failPanel->FindChild("Title")->GetComponent<TextLabel>()->text, "Level 2 failed!");
    run.Tap("RestartButton");
    EXPECT_EQ(run.Current(), State::Start);
    EXPECT_EQ(LevelManager::Default().CurrentLevelIndex, 1);
    run.Frames(30);
    EXPECT_EQ(run.Text("Title"), "Level 2");
    // A quick start after the restart: the in-game display must come back even though its fade-out just ran.
    run.Tap("StartButton");
    run.Frames(30);
    EXPECT_TRUE(run.game->GetScene().FindObject("ProcessPanel")->ActiveSelf());
}

TEST(GameFlow, CoinsFlyIntoTheCounterAndTheMoneyIsKeptAcrossRuns) {
    TempDir data;
    {
        Session run(data);
        run.Frames(2);
        run.Tap("StartButton");
        ProcessPanel::Default().AddCoin({0, 0.5f, 2});
        run.Frames(6);
        ProcessPanel::Default().AddCoin({0, 0.5f, 2});
        run.Frames(60);
        EXPECT_EQ(run.Text("CoinCounter"), "0<sprite index=0>") << "counted only when the gem arrives";
        run.Frames(10);
        EXPECT_EQ(run.Text("CoinCounter"), "1<sprite index=0>");
        run.Frames(6);
        // The frame counts bracket the flight time. At the second check the first gem has flown 76
        // frames and counts, while the second has flown 70 and does not. Six frames later the
        // second has 76 too. A flight must therefore take more than 70 frames and at most 76, or
        // these numbers need changing.
        EXPECT_EQ(run.Text("CoinCounter"), "2<sprite index=0>");
        EXPECT_EQ(MoneyManager::GetMoney(), 2);
        run.Frames(30);
        EXPECT_EQ(run.game->GetScene().FindObject("MoneyTarget")->ChildCount(), 0u) << "finished gems are released";
    }
    // The first Session has ended with its block, so its Finish has run before this game starts on
    // the same directory.
    Session again(data);
    again.Frames(2);
    EXPECT_EQ(again.Text("Money"), "2<sprite index=0>");
}

TEST(GameFlow, GemStartsAtTheProjectedPointAndEndsOnTheTarget) {
    TempDir data;
    Session run(data);
    run.Frames(2);
    run.Tap("StartButton");
    run.Frames(90);  // the camera blend is over
    SceneObject* target = run.game->GetScene().FindObject("MoneyTarget");
    ProcessPanel::Default().AddCoin({0, 0.5f, 2});
    ASSERT_EQ(target->ChildCount(), 1u);
    SceneObject& gem = target->Child(0);
    // No frame runs between AddCoin and this read, so the gem is still at its start and the camera
    // used for the expected point has not moved.
    const glm::vec3 start = gem.WorldPosition();
    const glm::vec3 expected = Camera::Main()->WorldToScreenPoint({0, 0.5f, 2});
    EXPECT_NEAR(start.x, expected.x, 0.5f);
    EXPECT_NEAR(start.y, expected.y, 0.5f);
    // Sixty frames bring the gem to the target but end before it is released, so its position can
    // still be read.
    run.Frames(60);
    ASSERT_EQ(target->ChildCount(), 1u);
    EXPECT_NEAR(glm::length(glm::vec2(gem.LocalPosition())), 0, 0.5f) << "arrived on the target's origin";
}

TEST(MoneyManager, SpendAndSaturate) {
    TempDir data;
    Session run(data);
    MoneyManager::AddMoney(5);
    EXPECT_TRUE(MoneyManager::SpendMoney(5));
    EXPECT_EQ(MoneyManager::GetMoney(), 0);
    MoneyManager::AddMoney(3);
    // A refused purchase must leave the balance as it was: 3 stays 3 when 4 is asked for.
    EXPECT_FALSE(MoneyManager::SpendMoney(4));
    EXPECT_EQ(MoneyManager::GetMoney(), 3);
    MoneyManager::AddMoney(std::numeric_limits<int>::max());
    EXPECT_EQ(MoneyManager::GetMoney(), std::numeric_limits<int>::max()) << "saturates instead of wrapping";
}

}  // namespace
}  // namespace oob
