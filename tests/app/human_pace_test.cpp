// Ten levels from a fresh store, played in-process by the autoplayer: paced as a person (--reaction 0.25,
// each action up to a further 0.1 s late) it wins them all with each of three seeds; and in every such
// run, quick or person-paced, no action rests on a sight younger than its reaction and no press comes
// within a tenth of a second of the press before it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "TempDir.h"
#include "app/Game.h"
#include "platform/core/Log.h"

namespace oob {
namespace {

struct Pace {
    const char* name;
    double reaction;  // -1: the quick default
    std::uint64_t seed;
};

class TenLevels : public testing::TestWithParam<Pace> {};

TEST_P(TenLevels, AreAllWonFromAFreshStoreWithNoActionOnASightTooNewOrAPressTooSoon) {
    const Pace pace = GetParam();
    Log::SetEchoToStderr(false);
    TempDir dir;
    Options options;
    options.headless = true;
    options.autoplay = true;
    options.levels = 10;
    options.reaction = pace.reaction;
    options.seed = pace.seed;
    options.dataDir = dir / "data";
    options.contentDir = OOBLECK_SOURCE_CONTENT;
    std::ostringstream err;
    int code = 0;
    auto game = Game::Create(options, err, code);
    ASSERT_TRUE(game) << err.str();
    while (!game->ShouldStop()) game->Frame(1.0 / 60);
    EXPECT_EQ(game->Won(), 10);
    EXPECT_EQ(game->Failed(), 0);

    const Autoplayer& player = game->GetAutoplayer();
    const double reaction = pace.reaction < 0 ? Autoplayer::kReaction : pace.reaction;
    EXPECT_DOUBLE_EQ(player.GetPace().reaction, reaction);
    int presses = 0, early = 0, soon = 0;
    double lastPress = -1e9;
    for (const Autoplayer::Made& made : player.Actions()) {
        if (made.clock - made.sight < reaction - 1e-9) ++early;
        if (!made.press) continue;
        ++presses;
        if (made.clock - lastPress < Autoplayer::kPressInterval - 1e-9) ++soon;
        lastPress = made.clock;
    }
    // Ten levels take a few hundred presses: the run was played, not skipped.
    EXPECT_GT(presses, 100);
    EXPECT_EQ(early, 0) << "actions on a sight younger than " << reaction << " s";
    EXPECT_EQ(soon, 0) << "presses within " << Autoplayer::kPressInterval << " s of the one before";
}

INSTANTIATE_TEST_SUITE_P(Paces, TenLevels,
                         testing::Values(Pace{"Quick", -1, 1}, Pace{"PersonSeed1", 0.25, 1},
                                         Pace{"PersonSeed2", 0.25, 2}, Pace{"PersonSeed3", 0.25, 3}),
                         [](const testing::TestParamInfo<Pace>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace oob
