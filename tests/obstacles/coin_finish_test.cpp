// The road coin and the finish in the shipped game, in-process and headless: a pickup counts once, the
// gem starts where the coin's model is and the model shrinks away; a win in any level plays the effects
// of its finish.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <vector>

#include "../app/TempDir.h"
#include "app/Game.h"
#include "game/LevelManager.h"
#include "game/UIManager.h"
#include "obstacles/Finish.h"
#include "obstacles/RoadCoin.h"
#include "platform/camera/Camera.h"
#include "platform/core/Log.h"
#include "platform/particles/ParticleEffect.h"
#include "platform/physics/CapsuleCollider.h"
#include "player/PlayerLifecycle.h"
#include "player/PlayerPhysics.h"
#include "ui/MoneyManager.h"
#include "ui/ProcessPanel.h"

namespace oob {
namespace {

// The coin test needs this level to hold a RoadCoin whose model stands over 0.5 units from the
// coin's own origin.
constexpr int kCoinLevel = 2;

// Runs one shipped level against a throwaway data directory. data is declared before game, so the
// directory outlives the game that was given its path.
struct ShippedLevel {
    TempDir data;
    std::unique_ptr<Game> game;

    explicit ShippedLevel(int level) {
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
        Frames(2);
        // Set directly, with no input played; the two frames after it run the game in this state
        // before a test touches the level.
        UIManager::Default().SetCurentState(UIManager::State::Process);
        Frames(2);
    }
    // Echo comes back only after the game is gone, so its shutdown stays quiet too. The switch is
    // global and would otherwise carry over into later tests.
    ~ShippedLevel() {
        std::ostringstream out;
        if (game) game->Finish(out);
        game.reset();
        Log::SetEchoToStderr(true);
    }
    // The fixed step turns frame counts into game time: 15 frames are 0.25 s.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) game->Frame(1.0 / 60);
    }
    SceneObject& LevelRoot() { return LevelManager::Default().Object().Child(0); }
    // The body's own collider, whose rigid body carries PlayerPhysics.
    Component& PlayerCollider() {
        return *LevelRoot().GetComponentInChildren<PlayerPhysics>()->Object().GetComponent<CapsuleCollider>();
    }
};

TEST(RoadCoin, APickupCountsOnceFliesTheGemFromTheModelAndShrinksTheModelAwayInAQuarterSecond) {
    ShippedLevel level(kCoinLevel);
    RoadCoin* coin = level.LevelRoot().GetComponentInChildren<RoadCoin>();
    ASSERT_TRUE(coin);
    // A Ref turns false once its object is destroyed, which the checks below ask about; a plain
    // pointer would dangle.
    Ref<SceneObject> coinObject = &coin->Object();
    Ref<SceneObject> model = coin->_model;
    ASSERT_GT(glm::distance(model->WorldPosition(), coinObject->WorldPosition()), 0.5f)
        << "the model stands apart from the coin's origin, so the two starts differ";
    SceneObject& target = *level.game->GetScene().FindObject("MoneyTarget");
    const std::size_t gemsBefore = target.ChildCount();
    const int money = MoneyManager::GetMoney();
    const glm::vec3 fullScale = model->LocalScale();

    coin->OnTriggerEnter(level.PlayerCollider());
    ASSERT_EQ(target.ChildCount(), gemsBefore + 1);
    // The new gem is the last child. Its world position is compared directly with a screen point,
    // so gems under MoneyTarget are placed in screen coordinates.
    const glm::vec3 gemStart = target.Child(target.ChildCount() - 1).WorldPosition();
    const glm::vec3 fromModel = Camera::Main()->WorldToScreenPoint(model->WorldPosition());
    EXPECT_NEAR(gemStart.x, fromModel.x, 0.5f);
    EXPECT_NEAR(gemStart.y, fromModel.y, 0.5f);
    EXPECT_EQ(coinObject->GetComponent<RoadCoin>(), nullptr) << "the coin stops reacting and spinning at once";
    // A second collider of the character, or the same one again, while the coin shrinks.
    if (RoadCoin* again = coinObject->GetComponent<RoadCoin>()) again->OnTriggerEnter(level.PlayerCollider());

    level.Frames(1);
    const glm::quat spin = model->LocalRotation();
    level.Frames(9);  // 1/6 s
    EXPECT_EQ(model->LocalRotation(), spin) << "no more spin";
    ASSERT_TRUE(static_cast<bool>(model));
    EXPECT_LT(model->LocalScale().x, fullScale.x);
    // 1 + 9 + 8 = 18 frames, or 0.3 s.
    level.Frames(8);  // past 0.25 s since the pickup
    EXPECT_FALSE(static_cast<bool>(coinObject)) << "gone once the model has shrunk";

    // 93 frames in all, 1.55 s. A gain of exactly one in both counters shows that the repeated
    // contact added nothing.
    level.Frames(75);  // the gem lands 1.25 s after the pickup
    EXPECT_EQ(ProcessPanel::Default().Coins(), 1);
    EXPECT_EQ(MoneyManager::GetMoney(), money + 1);
}

TEST(Finish, AWinInEveryLevelPlaysEveryEffectOfItsFinish) {
    int levels = 0;
    // The number of levels is known only once a game has loaded, so index 0 always runs and sets
    // the bound for the rest.
    for (int index = 0; index == 0 || index < levels; ++index) {
        SCOPED_TRACE(index);
        ShippedLevel level(index);
        ASSERT_TRUE(level.game);
        levels = static_cast<int>(LevelManager::Default().Levels.size());
        const std::vector<Finish*> finishes = level.LevelRoot().GetComponentsInChildren<Finish>(true);
        ASSERT_EQ(finishes.size(), 1u) << "none plays nothing at the win; two play every effect twice";
        Finish* finish = finishes.front();
        // With an empty list the loops below would pass without checking anything.
        ASSERT_FALSE(finish->_onPlayerWinParticles.empty());
        for (const auto& effect : finish->_onPlayerWinParticles) ASSERT_FALSE(effect->IsPlaying()) << "not before";
        // No frame runs between the event and the check, so the effects must start inside Raise
        // itself.
        PlayerLifecycle::Default().OnWin.Raise();
        for (const auto& effect : finish->_onPlayerWinParticles) EXPECT_TRUE(effect->IsPlaying());
    }
    // Keeps the loop from passing on a content list that came back short.
    EXPECT_GT(levels, 2);
}

}  // namespace
}  // namespace oob
