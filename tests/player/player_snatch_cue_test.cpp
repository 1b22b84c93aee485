// The snatch as the player sees and hears it: the glow builds up over the charge and is full only once
// the snatch is loaded, where it flashes and the chime plays; the dive has its own sound.
#include "PlayerRig.h"

#include "platform/core/Trace.h"
#include "player/PlayerSnatchCue.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace oob {
namespace {

using test::PlayerRig;
using test::RigOptions;

constexpr glm::vec4 kBlack{0, 0, 0, 1};
constexpr glm::vec4 kLoaded{1, 0.5f, 0.2f, 1};
constexpr double kChargeSeconds = 0.3;

int Count(const std::string& text, const std::string& needle) {
    int n = 0;
    for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

TEST(PlayerSnatchCue, TheGlowChargesUntilLoadedThenFlashesChimesOnceAndTheDiveWhooshes) {
    PlayerRig rig(RigOptions{.snatch = true});
    rig.data.jumpOnClik = true;  // one press, one jump, one charge
    rig.snatch->_snatchActivationTime = static_cast<float>(kChargeSeconds);
    rig.snatch->_snatchLoadEmission = kLoaded;
    {
        Scene::Build build(rig.scene);
        rig.body->AddComponent<PlayerSnatchCue>();
    }
    rig.Frames(1);
    rig.Play();
    const std::string tracePath = ::testing::TempDir() + "/snatch_cue_trace.jsonl";
    ASSERT_EQ(Trace::Open(tracePath), "");
    const auto glow = [&] { return rig.snatch->PlayerMaterial().GetColor("_EmissionColor", kBlack); };
    const auto steps = [&](double seconds) {
        for (int i = 0; i < static_cast<int>(seconds / PlayerRig::kStep + 0.5); ++i) rig.scene.Frame(PlayerRig::kStep);
    };

    rig.Hold(true);
    steps(PlayerRig::kStep);
    ASSERT_TRUE(rig.jump->IsInJump());
    // Far from full while it charges: a glow that looked full early would promise a snatch not yet there.
    steps(kChargeSeconds / 3);
    EXPECT_GT(glow().x, 0.0f) << "it glows from the start";
    EXPECT_LT(glow().x, 0.1f * kLoaded.x) << "a third of the way";
    steps(kChargeSeconds / 3);
    EXPECT_LT(glow().x, 0.4f * kLoaded.x) << "two thirds of the way";
    EXPECT_FALSE(rig.snatch->IsSnatchLoaded());
    while (!rig.snatch->IsSnatchLoaded()) steps(PlayerRig::kStep);
    EXPECT_GT(glow().y, 0.8f) << "the loaded moment flashes near white";
    EXPECT_GT(glow().z, 0.7f);
    steps(0.3);
    EXPECT_NEAR(glow().y, kLoaded.y, 1e-3f) << "and settles on the loaded glow";
    EXPECT_NEAR(glow().z, kLoaded.z, 1e-3f);
    rig.Hold(false);
    steps(PlayerRig::kStep);
    EXPECT_TRUE(rig.snatch->IsSnatching());
    ASSERT_EQ(Trace::Close(), "");

    std::ifstream in(tracePath);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(Count(text.str(), R"("key": "SnatchLoaded")"), 1);
    EXPECT_EQ(Count(text.str(), R"("key": "SnatchDive")"), 1);
}

// A landing right after the loaded moment ends the glow, flash and all: nothing lights a runner on the road.
TEST(PlayerSnatchCue, ALandingDuringTheFlashLeavesTheGlowBlack) {
    PlayerRig rig(RigOptions{.snatch = true});
    rig.data.jumpOnClik = true;
    rig.data.jumpDuration = 0.1f;  // the body is down again soon after the charge completes
    rig.data.jumpHeight = 0.6f;
    rig.snatch->_snatchActivationTime = 0.25f;
    rig.snatch->_snatchLoadEmission = kLoaded;
    rig.Frames(1);
    rig.Play();
    rig.Hold(true);
    for (int i = 0; i < 200 && !rig.snatch->IsSnatchLoaded(); ++i) rig.scene.Frame(PlayerRig::kStep);
    ASSERT_TRUE(rig.snatch->IsSnatchLoaded());
    ASSERT_FALSE(rig.physics->IsOnSurface()) << "the case needs the loaded moment in the air";
    for (int i = 0; i < 200 && !rig.physics->IsOnSurface(); ++i) rig.scene.Frame(PlayerRig::kStep);
    ASSERT_TRUE(rig.physics->IsOnSurface());
    for (int i = 0; i < 30; ++i) rig.scene.Frame(PlayerRig::kStep);
    EXPECT_EQ(rig.snatch->PlayerMaterial().GetColor("_EmissionColor", kBlack), kBlack);
}

}  // namespace
}  // namespace oob
