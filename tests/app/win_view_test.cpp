// What the lens sees when a level is won: the confetti bursts where the camera's move to the win view
// does not fly through it, so no square of it comes close enough to fill the screen and hide the runner.
// The level is played from its stored replay, with the particles simulated as a window would.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "TempDir.h"
#include "app/Game.h"
#include "game/UIManager.h"
#include "platform/camera/Camera.h"
#include "platform/core/Log.h"
#include "platform/particles/ParticleEffect.h"

namespace oob {
namespace {

class WinView : public ::testing::TestWithParam<int> {};

TEST_P(WinView, TheConfettiStaysAwayFromTheLensThroughTheMoveToTheWinView) {
    Log::SetEchoToStderr(false);
    ParticleEffect::SetSimulationEnabled(true);
    TempDir dir;
    Options options;
    options.headless = true;
    options.contentDir = OOBLECK_SOURCE_CONTENT;
    options.dataDir = dir / "data";
    options.level = GetParam();
    // The stored replay ends with the win, so nothing presses NEXT while the confetti falls.
    options.inputFile = (std::filesystem::path(OOBLECK_SOURCE_CONTENT) / "replays" /
                         (GetParam() == 0 ? "01-first.jsonl" : "02-glass.jsonl")).string();
    std::ostringstream err;
    int code = 0;
    auto game = Game::Create(options, err, code);
    ASSERT_TRUE(game) << err.str();
    int frame = 0;
    while (UIManager::Default().CurentState() != UIManager::State::Win && frame < 5000) {
        game->Frame(1.0 / 60);
        ++frame;
    }
    ASSERT_EQ(UIManager::Default().CurentState(), UIManager::State::Win) << "won by frame " << frame;
    float nearest = 1e9f;
    std::size_t seen = 0;
    // The burst's whole life: the camera's move, and the confetti falling while the win view holds.
    for (int after = 0; after < 5 * 60; ++after) {
        game->Frame(1.0 / 60);
        const glm::vec3 lens = Camera::Main()->Object().WorldPosition();
        for (std::size_t i = 0; i < game->GetScene().RootCount(); ++i) {
            for (const ParticleEffect* effect : ParticleEffect::InHierarchy(game->GetScene().Root(i))) {
                if (effect->Object().Name().find("Confetti") == std::string::npos) continue;
                const bool local = effect->SimulationSpace() == ParticleEffect::Space::Local;
                const glm::mat4 toWorld = local ? effect->Object().WorldMatrix() : glm::mat4(1);
                for (const Particle& particle : effect->Particles()) {
                    ++seen;
                    const glm::vec3 at(toWorld * glm::vec4(particle.position, 1));
                    nearest = std::min(nearest, glm::distance(at, lens));
                }
            }
        }
    }
    ASSERT_GT(seen, 1000u) << "the confetti flew";
    // A square of 0.26 at 3 units fills a tenth of the screen's height at the win view's field of view.
    EXPECT_GT(nearest, 3.0f);
    std::printf("level %d: the nearest confetti came %.2f from the lens\n", GetParam() + 1, nearest);
    std::ostringstream out;
    game->Finish(out);
    ParticleEffect::SetSimulationEnabled(false);
    Log::SetEchoToStderr(true);
}

// The levels whose finish throws confetti.
INSTANTIATE_TEST_SUITE_P(ConfettiLevels, WinView, ::testing::Values(0, 1),
                         [](const auto& info) { return "Level" + std::to_string(info.param + 1); });

}  // namespace
}  // namespace oob
