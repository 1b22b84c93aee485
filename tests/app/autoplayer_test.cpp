// The autoplayer's rules as a person's: it reacts to what it saw a reaction time ago, presses at most
// ten times a second, presses a fading button once, jumps a gap seen close ahead and lets go when falling.
#include "app/Autoplayer.h"

#include <gtest/gtest.h>

#include "platform/core/Scene.h"
#include "platform/ui/Button.h"

namespace oob {
namespace {

using Kind = Autoplayer::Action::Kind;

Autoplayer::Sight Running(double time, int groundProbes) {
    Autoplayer::Sight seen;
    seen.time = time;
    seen.runner = true;
    seen.onSurface = true;
    for (int i = 0; i < Autoplayer::kProbes; ++i)
        seen.ground[static_cast<std::size_t>(i)] = i < groundProbes ? Autoplayer::Ground::Road : Autoplayer::Ground::None;
    return seen;
}

TEST(Autoplayer, AButtonIsPressedOnlyOnceItWasSeenAReactionTimeAgo) {
    Scene scene;
    scene.CreateObject("StartButton").AddComponent<Button>();
    Autoplayer player;
    constexpr double kFrame = 1.0 / 60;
    int frame = 0;
    std::optional<Autoplayer::Action> action;
    for (; frame < 30 && !action; ++frame) action = player.Frame(scene, frame * kFrame, false);
    ASSERT_TRUE(action);
    EXPECT_EQ(action->kind, Kind::Tap);
    EXPECT_EQ(action->button, "StartButton");
    EXPECT_GE((frame - 1) * kFrame, Autoplayer::kReaction - 1e-9);
    EXPECT_LT((frame - 1) * kFrame, Autoplayer::kReaction + kFrame);
    // Still on screen (its panel fading out): not pressed again.
    for (int i = 0; i < 60; ++i, ++frame) EXPECT_FALSE(player.Frame(scene, frame * kFrame, false));
}

TEST(Autoplayer, JumpsAGapSeenCloseAheadAndNotOneFarOff) {
    struct Case {
        int groundProbes;  // probes with road under them before the first without
        bool jumps;
    };
    // Probes are half a unit apart: 3 probes of road put the gap 2 units ahead, too far to jump yet.
    for (Case c : {Case{Autoplayer::kProbes, false}, Case{3, false}, Case{2, true}, Case{0, true}}) {
        SCOPED_TRACE(c.groundProbes);
        Autoplayer player;
        const auto action = player.Decide(Running(1.0, c.groundProbes), 1.1);
        EXPECT_EQ(action.has_value(), c.jumps);
        if (action) {
            EXPECT_EQ(action->kind, Kind::Down);
        }
    }
}

TEST(Autoplayer, HoldsTheJumpUntilTheCharacterIsSeenFallingAndPressesAtMostTenTimesASecond) {
    Autoplayer player;
    ASSERT_TRUE(player.Decide(Running(1.0, 1), 1.1));
    EXPECT_TRUE(player.Holding());
    Autoplayer::Sight rising = Running(1.12, 1);
    rising.onSurface = false;
    EXPECT_FALSE(player.Decide(rising, 1.22)) << "rising: still held";
    Autoplayer::Sight falling = rising;
    falling.time = 1.3;
    falling.verticalSpeed = -3;
    const auto release = player.Decide(falling, 1.4);
    ASSERT_TRUE(release);
    EXPECT_EQ(release->kind, Kind::Up);
    // Landed before another gap: the next press waits until a tenth of a second after the last one.
    Autoplayer quick;
    ASSERT_TRUE(quick.Decide(Running(1.0, 0), 1.1));
    Autoplayer::Sight airborne = Running(1.11, 0);
    airborne.onSurface = false;
    airborne.verticalSpeed = -1;
    ASSERT_TRUE(quick.Decide(airborne, 1.12));
    EXPECT_FALSE(quick.Decide(Running(1.13, 0), 1.19)) << "0.09 s after the last press";
    EXPECT_TRUE(quick.Decide(Running(1.14, 0), 1.2));
}

TEST(Autoplayer, ASightFromBeforeItsLastPressIsNotActedOn) {
    Autoplayer player;
    ASSERT_TRUE(player.Decide(Running(1.0, 0), 1.1));
    Autoplayer::Sight before = Running(1.05, 0);
    before.onSurface = false;
    before.verticalSpeed = -2;  // seen before the press: it cannot be the press's jump falling
    EXPECT_FALSE(player.Decide(before, 1.3));
    EXPECT_TRUE(player.Holding());
}

}  // namespace
}  // namespace oob
