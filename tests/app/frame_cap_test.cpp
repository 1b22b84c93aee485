// A headless run that waits for levels to end is bounded per level, not for the whole run: each level
// may take ten minutes of frames, counted from the end of the one before.
#include <gtest/gtest.h>

#include <sstream>

#include "TempDir.h"
#include "app/Game.h"
#include "game/LevelManager.h"
#include "game/UIManager.h"
#include "platform/core/Log.h"

namespace oob {
namespace {

constexpr long kLevelFrames = 60 * 60 * 10;

TEST(FrameCap, EachLevelOfAHeadlessLevelsRunGetsTenMinutesOfFrames) {
    TempDir data;
    Log::SetEchoToStderr(false);
    Options options;
    options.headless = true;
    options.levels = 2;
    options.dataDir = data.Path().string();
    options.contentDir = OOBLECK_SOURCE_CONTENT;
    std::ostringstream err;
    int code = 0;
    auto game = Game::Create(options, err, code);
    ASSERT_TRUE(game) << err.str();
    // Without its level the frames cost next to nothing; the cap only counts them.
    LevelManager::Default().ClearChilds();
    long frames = 0;
    const auto run = [&](long most) {
        for (long i = 0; i < most && !game->ShouldStop(); ++i, ++frames) game->Frame(1.0 / 60);
    };
    run(kLevelFrames - 1);
    EXPECT_FALSE(game->ShouldStop()) << "the first level's frames are all its own";
    UIManager::Default().SetCurentState(UIManager::State::Fail);
    const long failedAt = frames;
    run(3 * kLevelFrames);
    EXPECT_TRUE(game->ShouldStop());
    EXPECT_EQ(frames - failedAt, kLevelFrames) << "the next level gets its own ten minutes";
    EXPECT_EQ(game->Failed(), 1);
    std::ostringstream out;
    game->Finish(out);
    game.reset();
    Log::SetEchoToStderr(true);
}

}  // namespace
}  // namespace oob
