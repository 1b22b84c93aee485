// The autoplayer's rules as a person's: it reacts to what it saw a reaction time ago, presses at most
// ten times a second, presses a fading button once (NEXT only after watching the win), jumps a gap seen
// close ahead and lets go at the top of the jump as the tuning makes it, dives onto goo it cannot jump
// across, and times a jump so that a barrier passes under its top.
#include "app/Autoplayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "game/GameData.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"

namespace oob {
namespace {

using Kind = Autoplayer::Action::Kind;

// The shipped jump: 2.2 high in 0.38 s, at 7 units a second. The autoplayer learns it from here.
GameData& Tuning(float jumpDuration = 0.38f) {
    static GameData data;
    data.jumpHeight = 2.2f;
    data.jumpDuration = jumpDuration;
    data.playerSpeed = 7;
    data.Init();
    return data;
}

Autoplayer::Sight Running(double time, int groundProbes) {
    Tuning();
    Autoplayer::Sight seen;
    seen.time = time;
    seen.runner = true;
    seen.onSurface = true;
    seen.speed = 7;
    for (int i = 0; i < Autoplayer::kProbes; ++i)
        seen.ground[static_cast<std::size_t>(i)] = i < groundProbes ? Autoplayer::Ground::Road : Autoplayer::Ground::None;
    return seen;
}

TEST(Autoplayer, AButtonIsPressedOnlyOnceItWasSeenAReactionTimeAgoAndAWinIsWatchedFirst) {
    struct Case {
        const char* button;
        double shownFor;  // how long the button was on screen before the press rests on it
    };
    const Case cases[] = {{"StartButton", 0}, {"RestartButton", 0}, {"NextButton", Autoplayer::kEnjoyWin}};
    constexpr double kFrame = 1.0 / 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        Scene scene;
        scene.CreateObject(c.button).AddComponent<Button>();
        Autoplayer player;
        int frame = 0;
        std::optional<Autoplayer::Action> action;
        for (; frame < 240 && !action; ++frame) action = player.Frame(scene, frame * kFrame, false);
        ASSERT_TRUE(action);
        EXPECT_EQ(action->kind, Kind::Tap);
        EXPECT_EQ(action->button, c.button);
        const double wait = c.shownFor + Autoplayer::kReaction;
        EXPECT_GE((frame - 1) * kFrame, wait - 1e-9);
        EXPECT_LT((frame - 1) * kFrame, wait + kFrame);
        // Still on screen (its panel fading out): not pressed again.
        for (int i = 0; i < 60; ++i, ++frame) EXPECT_FALSE(player.Frame(scene, frame * kFrame, false));
    }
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

// The hand lets go at the top without waiting to see it: as long after the press as the tuning's rise
// takes, so a slower rise in the game data is held longer.
TEST(Autoplayer, LetsGoAtTheTopOfTheJumpAsTheTuningTimesItAndPressesAtMostTenTimesASecond) {
    for (const float rise : {0.38f, 0.5f}) {
        SCOPED_TRACE(rise);
        Tuning(rise);
        Autoplayer player;
        ASSERT_TRUE(player.Decide(Running(1.0, 1), 1.1));
        EXPECT_TRUE(player.Holding());
        Autoplayer::Sight rising = Running(1.0, 1);
        rising.onSurface = false;
        double letGo = 0;
        for (double t = 1.1; t < 2 && !letGo; t += 1.0 / 60) {
            rising.time = t - Autoplayer::kReaction;
            if (const auto action = player.Decide(rising, t)) {
                EXPECT_EQ(action->kind, Kind::Up);
                letGo = t;
            }
        }
        EXPECT_NEAR(letGo - 1.1, rise, 1.0 / 60 + 1e-9);
    }
    Tuning();
    // Tapping out of goo goes on as a rhythm on what was seen before the taps, a tenth of a second apart.
    Autoplayer tapper;
    const auto sinking = [](double time) {
        Autoplayer::Sight seen = Running(time, Autoplayer::kProbes);
        seen.inObleck = true;
        return seen;
    };
    ASSERT_TRUE(tapper.Decide(sinking(1.0), 1.1));
    const auto up = tapper.Decide(sinking(1.01), 1.15);
    ASSERT_TRUE(up);
    EXPECT_EQ(up->kind, Kind::Up);
    EXPECT_FALSE(tapper.Decide(sinking(1.02), 1.19)) << "0.09 s after the last press";
    const auto again = tapper.Decide(sinking(1.03), 1.2);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->kind, Kind::Down);
}

// A body stepped at 7 units a second in fixed steps of 0.02 s, looked at by frames of uneven length:
// the speed judged from the looks stays close to 7, so a jump is not planned as if it flew farther.
TEST(Autoplayer, JudgesTheRunnersSpeedWithinAFewPerCentWhateverTheFrameLengths) {
    struct Case {
        const char* name;
        double frame;   // mean frame length
        double jitter;  // each frame up to this fraction longer or shorter
    };
    const Case cases[] = {
        {"paced at 60 Hz", 1.0 / 60, 0.0},
        {"a display swap that jitters", 1.0 / 60, 0.3},
        {"unpaced, a few ms a frame", 0.003, 0.5},
        {"slow frames, about one step each", 0.021, 0.3},
    };
    constexpr float kSpeed = 7;
    constexpr double kStep = 0.02;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 random(7);
        std::uniform_real_distribution<double> spread(1 - c.jitter, 1 + c.jitter);
        Autoplayer::SpeedTrack track;
        double clock = 0, unstepped = 0;
        float z = 0, lowest = 1e9f, highest = 0;
        while (clock < 5) {
            const double frame = c.frame * spread(random);
            clock += frame;
            for (unstepped += frame; unstepped >= kStep; unstepped -= kStep) z += kSpeed * static_cast<float>(kStep);
            const float speed = track.Add(clock, {0, 0, z});
            if (clock < 2 * Autoplayer::SpeedTrack::kWindow) continue;
            lowest = std::min(lowest, speed);
            highest = std::max(highest, speed);
        }
        EXPECT_GT(lowest, kSpeed * 0.92f);
        EXPECT_LT(highest, kSpeed * 1.08f);
    }
}

TEST(Autoplayer, ASightFromBeforeItsLastActionIsNotActedOn) {
    Autoplayer player;
    ASSERT_TRUE(player.Decide(Running(1.0, 0), 1.1));
    Autoplayer::Sight air = Running(1.3, Autoplayer::kProbes);
    air.onSurface = false;
    ASSERT_TRUE(player.Decide(air, 1.5)) << "let go at the top";
    // Seen before the release: a gap right ahead, but this sight cannot show what the release did.
    EXPECT_FALSE(player.Decide(Running(1.45, 0), 1.7));
    EXPECT_TRUE(player.Decide(Running(1.55, 0), 1.71));
}

// A runner at full speed: ground ahead by kind, the first `road` probes road and then `rest`.
Autoplayer::Sight Ahead(double time, int road, Autoplayer::Ground rest) {
    Autoplayer::Sight seen = Running(time, Autoplayer::kProbes);
    seen.speed = 7;
    for (int i = road; i < Autoplayer::kProbes; ++i) seen.ground[static_cast<std::size_t>(i)] = rest;
    return seen;
}

// Sights in the air after a press at `pressed`, a frame apart, until the player lets go; when it did.
std::optional<double> LetGoAfter(Autoplayer& player, double pressed) {
    constexpr double kFrame = 1.0 / 60;
    for (double t = pressed + kFrame; t < pressed + 1.5; t += kFrame) {
        Autoplayer::Sight air = Ahead(t - Autoplayer::kReaction, 0, Autoplayer::Ground::Pool);
        air.onSurface = false;
        // The sight the press rested on was a reaction time before it, at z = 0.
        air.position = {0, 1, static_cast<float>(7 * (t - pressed))};
        air.verticalSpeed = t - pressed > 0.5 ? -3.0f : 3.0f;
        if (const auto action = player.Decide(air, t)) {
            EXPECT_EQ(action->kind, Kind::Up);
            return t - pressed;
        }
    }
    return std::nullopt;
}

TEST(Autoplayer, DivesOntoGooTooLongToJumpButLetsGoAtTheTopOverAShortGap) {
    struct Case {
        const char* name;
        Autoplayer::Ground rest;  // from 1.5 units ahead on, as far as it looks
        double earliest, latest;  // when it lets go, seconds after the press
    };
    const Case cases[] = {
        // Goo on and on: it holds until the dive is charged and lets go over the goo.
        {"long goo", Autoplayer::Ground::Pool, 0.6, 1.0},
        // Road again within a full jump: let go at the top, no dive.
        {"short gap", Autoplayer::Ground::None, 0.35, 0.45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Autoplayer player;
        Autoplayer::Sight seen = Ahead(1.0, 2, c.rest);
        if (c.rest == Autoplayer::Ground::None)
            for (int i = 10; i < Autoplayer::kProbes; ++i) seen.ground[static_cast<std::size_t>(i)] = Autoplayer::Ground::Road;
        const auto press = player.Decide(seen, 1.1);
        ASSERT_TRUE(press);
        EXPECT_EQ(press->kind, Kind::Down);
        const auto letGo = LetGoAfter(player, 1.1);
        ASSERT_TRUE(letGo);
        EXPECT_GE(*letGo, c.earliest);
        EXPECT_LE(*letGo, c.latest);
    }
}

TEST(Autoplayer, JumpsABarrierOnlyOnceItsMiddleIsUnderTheTopOfTheJump) {
    struct Case {
        float near, far, top;
        bool jumps;
    };
    // At 7 units a second the body is above a wall 1.3 high from about 1.1 to 5.4 units after the take-off,
    // above a low bar from 0.7 to 6: it jumps once the barrier's middle is within the middle of that.
    const Case cases[] = {
        {6.0f, 6.4f, 1.3f, false}, {4.5f, 4.9f, 1.3f, false}, {3.6f, 4.0f, 1.3f, true}, {2.0f, 2.4f, 1.3f, true},
        {3.0f, 6.4f, 0.9f, false}, {2.0f, 5.4f, 0.9f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.near << ".." << c.far << " top " << c.top);
        Autoplayer player;
        Autoplayer::Sight seen = Ahead(1.0, Autoplayer::kProbes, Autoplayer::Ground::Road);
        seen.barrier = Autoplayer::Barrier{c.near, c.far, c.top};
        // Seen a reaction time ago: it has run 0.7 units nearer since.
        const auto action = player.Decide(seen, 1.1);
        EXPECT_EQ(action.has_value(), c.jumps);
    }
}

}  // namespace
}  // namespace oob
