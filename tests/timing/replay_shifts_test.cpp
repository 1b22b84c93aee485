// The timing-window check's variants of a replay: which event moves, how far it may go, and the frame
// from which a variant plays differently; and that a variant forked off the replay's own run ends as a
// fresh run of the variant does.
#include "ReplayShifts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "ForkedRuns.h"
#include "app/Game.h"
#include "platform/core/Log.h"

namespace oob {
namespace {

using Kind = InputEvent::Kind;

std::vector<InputEvent> Replay() {
    return {{7, Kind::Tap, {}, "StartButton"},
            {100, Kind::Down, {0.5f, 0.7f}, {}},
            {130, Kind::Up, {0.5f, 0.7f}, {}},
            {134, Kind::Down, {0.5f, 0.7f}, {}},
            {170, Kind::Up, {0.5f, 0.7f}, {}}};
}

std::vector<long> Frames(const std::vector<InputEvent>& script) {
    std::vector<long> frames;
    for (const InputEvent& e : script) frames.push_back(e.frame);
    return frames;
}

TEST(ReplayShifts, TheTapsStayAndOnlyTheMovedEventChanges) {
    const auto replay = Replay();
    EXPECT_EQ(TimedInputs(replay), (std::vector<int>{1, 2, 3, 4}));
    struct Case {
        int input, shift;
        std::vector<long> frames;
        long divergesAt;
    };
    const Case cases[] = {
        {1, -6, {7, 94, 130, 134, 170}, 94},
        {1, +6, {7, 106, 130, 134, 170}, 100},
        {4, +9, {7, 100, 130, 134, 179}, 170},
        // A release cannot pass the next press: it stops a frame short of it.
        {2, +6, {7, 100, 133, 134, 170}, 130},
        // Nor a press its own release.
        {3, +40, {7, 100, 130, 169, 170}, 134},
        {3, -4, {7, 100, 130, 131, 170}, 131},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << Describe(replay, c.input) << " " << c.shift);
        const ShiftedReplay shifted = ShiftOne(replay, c.input, c.shift);
        EXPECT_EQ(Frames(shifted.script), c.frames);
        EXPECT_EQ(shifted.divergesAt, c.divergesAt);
    }
    // Blocked where it stands: the same run as the replay.
    auto tight = replay;
    tight[2].frame = 133;
    EXPECT_EQ(ShiftOne(tight, 3, -4).divergesAt, -1);
}

TEST(ReplayShifts, AllPressesAndReleasesMoveTogetherAndTheFileStaysInOrder) {
    auto replay = Replay();
    const ShiftedReplay later = ShiftAll(replay, 3);
    EXPECT_EQ(Frames(later.script), (std::vector<long>{7, 103, 133, 137, 173}));
    EXPECT_EQ(later.divergesAt, 100);
    // A press just after the tap moves before it: the file keeps frames in order.
    replay[1].frame = 9;
    const ShiftedReplay earlier = ShiftAll(replay, -3);
    EXPECT_EQ(Frames(earlier.script), (std::vector<long>{6, 7, 127, 131, 167}));
    EXPECT_EQ(earlier.script[0].kind, Kind::Down);
    EXPECT_EQ(earlier.divergesAt, 6);
}

// A fresh headless run of the third level with this script.
RunOutcome Fresh(const Options& options, const std::vector<InputEvent>& script) {
    std::ostringstream err;
    int code = 0;
    auto game = Game::Create(options, err, code);
    EXPECT_TRUE(game) << err.str();
    if (!game) return {};
    game->ReplaceScript(script);
    while (!game->ShouldStop()) game->Frame(1.0 / 60);
    return {game->Won() > 0, game->GetScene().GetTime().frameCount, false};
}

TEST(ForkedRuns, AVariantForkedOffTheReplayEndsAsAFreshRunOfItDoes) {
    Log::SetEchoToStderr(false);
    Options options;
    options.headless = true;
    options.contentDir = OOBLECK_SOURCE_CONTENT;
    options.level = 2;
    options.levels = 1;
    options.memoryStore = true;
    std::string error;
    const auto replay = ReadInputScript(std::string(OOBLECK_SOURCE_CONTENT) + "/replays/03-lagoon.jsonl", error);
    ASSERT_TRUE(replay) << error;
    const std::vector<int> inputs = TimedInputs(*replay);
    ASSERT_GE(inputs.size(), 4u);
    // Late in the level and early in it, far and near.
    const std::vector<ShiftedReplay> variants = {ShiftOne(*replay, inputs[inputs.size() - 2], 6),
                                                 ShiftOne(*replay, inputs[1], -6), ShiftAll(*replay, 2)};
    std::vector<RunOutcome> outcomes;
    RunOutcome original;
    PathDistances along;
    std::ostringstream err;
    ASSERT_TRUE(PlayVariants(options, *replay, variants, 2, outcomes, original, along, err)) << err.str();
    EXPECT_EQ(along.size(), static_cast<std::size_t>(original.frames) + 1);
    EXPECT_GT(along.back(), 100) << "the character ran the level";
    const RunOutcome own = Fresh(options, *replay);
    EXPECT_EQ(original.won, own.won);
    EXPECT_EQ(original.frames, own.frames);
    for (std::size_t v = 0; v < variants.size(); ++v) {
        SCOPED_TRACE(v);
        const RunOutcome fresh = Fresh(options, variants[v].script);
        EXPECT_FALSE(outcomes[v].crashed);
        EXPECT_EQ(outcomes[v].won, fresh.won);
        EXPECT_EQ(outcomes[v].frames, fresh.frames);
    }
}

}  // namespace
}  // namespace oob
