// Emission: bursts and rate counts, the clock of duration and looping, stop and clear, timed removal,
// determinism under a seed, and headless runs that skip the particles but keep the clock.
#include <gtest/gtest.h>

#include "EffectFixture.h"

namespace oob::test {
namespace {

using EmissionTest = EffectFixture;

struct CountCase {
    const char* name;
    std::string fields;
    double seconds;
    // Live particles at the end of the run. It equals the number emitted only because the test
    // gives them a lifetime longer than any run.
    std::size_t expected;
};

TEST_F(EmissionTest, BurstsAndRateEmitTheirCounts) {
    // Put in front of the fields of each case. At 100 s no particle dies during a run of at most 3
    // s.
    const std::string longLife = R"("startLifetime": 100, )";
    // The fraction case emits 3 x 0.5 = 1.5 particles per cycle, so four cycles give 6; dropping
    // the half at each cycle's end would give 4. The looping burst fires at 0, 0.5 and 1.0 s
    // within its 1.2 s, 3 x 4 = 12. The last case adds 20 x 0.5 = 10 from the rate to a burst of
    // 3.
    const std::vector<CountCase> cases = {
        {"one burst at the start", R"("bursts": [{"time": 0, "count": 30}])", 0.5, 30},
        {"second burst not yet", R"("bursts": [{"time": 0, "count": 5}, {"time": 0.5, "count": 7}])", 0.4, 5},
        {"second burst passed", R"("bursts": [{"time": 0, "count": 5}, {"time": 0.5, "count": 7}])", 0.6, 12},
        {"bursts authored out of order", R"("bursts": [{"time": 0.5, "count": 7}, {"time": 0, "count": 5}])",
         0.6, 12},
        {"rate stops at the duration", R"("rateOverTime": 10, "duration": 1)", 2.0, 10},
        {"rate carries fractions across cycles", R"("rateOverTime": 3, "duration": 0.5, "looping": true)", 2.0, 6},
        {"looping rate", R"("rateOverTime": 10, "duration": 0.5, "looping": true)", 2.0, 20},
        {"looping burst repeats each cycle", R"("bursts": [{"time": 0, "count": 4}], "duration": 0.5, "looping": true)",
         1.2, 12},
        {"burst after the duration never fires", R"("bursts": [{"time": 1.5, "count": 4}], "duration": 1)", 3.0, 0},
        {"max particles caps a burst", R"("maxParticles": 8, "bursts": [{"time": 0, "count": 20}])", 0.1, 8},
        {"bursts and rate add up", R"("rateOverTime": 20, "bursts": [{"time": 0, "count": 3}], "duration": 2)", 0.5,
         13},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene(7);
        ParticleEffect& effect = BuildEffect(scene, longLife + c.fields);
        Run(scene, c.seconds);
        EXPECT_EQ(effect.ParticleCount(), c.expected);
    }
}

// An effect repeated along a level (every coin's glint) shares one budget of live particles: the effects
// made last find it spent, and get their share back as others' particles die or are cleared.
TEST_F(EmissionTest, AllEffectsTogetherKeepWithinOneBudgetOfLiveParticles) {
    Scene scene(3);
    const std::string most = R"("maxParticles": 5000, "startLifetime": 60, "bursts": [{"time": 0, "count": 5000}])";
    // The number of full effects the budget holds. The exact counts below need the budget to be a
    // whole multiple of 5000; otherwise the last effect would still get the remainder.
    const std::size_t each = 5000, fit = ParticleEffect::kMaxLiveParticles / each;
    std::vector<ParticleEffect*> effects;
    // Runs to fit inclusive, so one effect more is built than the budget can fill.
    for (std::size_t i = 0; i <= fit; ++i) effects.push_back(&BuildEffect(scene, most));
    Run(scene, 0.1);
    for (std::size_t i = 0; i < fit; ++i) EXPECT_EQ(effects[i]->ParticleCount(), each) << i;
    EXPECT_EQ(effects[fit]->ParticleCount(), 0u) << "nothing left for the last";
    EXPECT_EQ(ParticleEffect::LiveParticles(), ParticleEffect::kMaxLiveParticles);
    effects[0]->Clear();
    EXPECT_EQ(ParticleEffect::LiveParticles(), ParticleEffect::kMaxLiveParticles - each);
    // The last effect of the first group does not take the freed share: its only burst came at
    // time 0 and found nothing left. The new effect's burst can have all of it.
    ParticleEffect& later = BuildEffect(scene, most);
    Run(scene, 0.1);
    EXPECT_EQ(later.ParticleCount(), each) << "the cleared share is there again";
    // The budget was full again after the later effect's burst, so removing one effect leaves it
    // short by exactly one share. effects[1] dangles from here on.
    effects[1]->Object().DestroyImmediate();
    EXPECT_EQ(ParticleEffect::LiveParticles(), ParticleEffect::kMaxLiveParticles - each)
        << "a destroyed effect gives its particles back";
}

TEST_F(EmissionTest, NonLoopingEffectEmitsForItsDurationAndPlaysUntilItsLastParticleCanBeGone) {
    Scene scene(1);
    ParticleEffect& effect = BuildEffect(scene, R"("duration": 1, "startLifetime": [0.2, 0.5], "rateOverTime": 30)");
    EXPECT_FLOAT_EQ(effect.Duration(), 1);
    Run(scene, 0.9);
    EXPECT_TRUE(effect.IsEmitting());
    EXPECT_TRUE(effect.IsPlaying());
    Run(scene, 0.2);  // 1.1 s: emission over, the youngest particles still live
    // Emitting and playing are two states: emission stops at the duration, while the effect counts
    // as playing until the longest possible lifetime has passed as well, here 1 + 0.5 = 1.5 s.
    EXPECT_FALSE(effect.IsEmitting());
    EXPECT_TRUE(effect.IsPlaying());
    // Particles made just before 1.0 s live at least 0.2 s, so some are sure to be left at 1.1 s.
    EXPECT_GT(effect.ParticleCount(), 0u);
    Run(scene, 0.5);  // 1.6 s: past the duration plus the longest lifetime
    EXPECT_FALSE(effect.IsPlaying());
    EXPECT_EQ(effect.ParticleCount(), 0u);
}

TEST_F(EmissionTest, LoopingEffectGoesOnUntilStopped) {
    Scene scene(1);
    ParticleEffect& effect =
        BuildEffect(scene, R"("duration": 0.5, "looping": true, "startLifetime": 0.3, "rateOverTime": 20)");
    Run(scene, 3.1);
    EXPECT_TRUE(effect.IsEmitting());
    // The time starts again with each cycle, so after 3.1 s it is still below the duration of 0.5.
    EXPECT_LT(effect.Time(), 0.5f);
    const std::size_t live = effect.ParticleCount();
    EXPECT_GT(live, 0u);

    effect.Stop();
    EXPECT_FALSE(effect.IsEmitting());
    EXPECT_TRUE(effect.IsPlaying());
    Run(scene, 0.1);
    EXPECT_GT(effect.ParticleCount(), 0u) << "live particles finish their lives after a stop";
    EXPECT_LE(effect.ParticleCount(), live);
    // Now 0.35 s after the stop, longer than the lifetime of 0.3, so even the youngest particle is
    // gone.
    Run(scene, 0.25);
    EXPECT_EQ(effect.ParticleCount(), 0u);
    EXPECT_FALSE(effect.IsPlaying());
}

TEST_F(EmissionTest, ClearDropsLiveParticlesButKeepsEmitting) {
    Scene scene(1);
    ParticleEffect& effect = BuildEffect(scene, R"("duration": 5, "startLifetime": 10, "rateOverTime": 30)");
    Run(scene, 1);
    ASSERT_EQ(effect.ParticleCount(), 30u);
    // Removes the particles but leaves the emission clock alone: the next second adds 30 again, as
    // the first one did.
    effect.Clear();
    EXPECT_EQ(effect.ParticleCount(), 0u);
    EXPECT_TRUE(effect.IsEmitting());
    Run(scene, 1);
    EXPECT_EQ(effect.ParticleCount(), 30u);
    effect.StopAndClear();
    EXPECT_EQ(effect.ParticleCount(), 0u);
    EXPECT_FALSE(effect.IsEmitting());
}

TEST_F(EmissionTest, PlayWhileEmittingGoesOnButPlayAfterTheEndStartsOver) {
    Scene scene(1);
    ParticleEffect& effect =
        BuildEffect(scene, R"("duration": 1, "startLifetime": 10, "bursts": [{"time": 0, "count": 2}])");
    Run(scene, 0.5);
    // The effect is still emitting, so this changes nothing. A restart would put the time back to
    // 0.
    effect.Play();
    EXPECT_NEAR(effect.Time(), 0.5f, 1e-4);
    // Brings the time to 1.5 s, past the duration. The two particles live for 10 s and are still
    // there when the next play adds its own two.
    Run(scene, 1);
    ASSERT_FALSE(effect.IsEmitting());
    EXPECT_EQ(effect.ParticleCount(), 2u);
    effect.Play();
    EXPECT_TRUE(effect.IsEmitting());
    EXPECT_EQ(effect.Time(), 0);
    Run(scene, 0.1);
    EXPECT_EQ(effect.ParticleCount(), 4u) << "the second play bursts again and keeps the first play's particles";
}

TEST_F(EmissionTest, PlayOnStartFalseWaitsForPlayAndPlayReachesTheChildren) {
    Scene scene(1);
    const std::string fields = R"("playOnStart": false, "startLifetime": 10, "bursts": [{"time": 0, "count": 3}])";
    SceneObject& root = Build(scene, EffectFile(fields, Child("a", fields) + ", " + Child("b", fields)));
    // The root comes first and its children after it, which the indices below rely on.
    const auto effects = ParticleEffect::InHierarchy(root);
    ASSERT_EQ(effects.size(), 3u);
    Run(scene, 0.2);
    for (const ParticleEffect* effect : effects) EXPECT_EQ(effect->ParticleCount(), 0u);
    EXPECT_FALSE(effects[0]->IsPlaying());

    // False limits the call to this effect; the default also reaches the children.
    effects[0]->Play(false);
    Run(scene, 0.1);
    EXPECT_EQ(effects[0]->ParticleCount(), 3u);
    EXPECT_EQ(effects[1]->ParticleCount(), 0u);

    // Play on an effect that is still emitting would just go on and give no second burst, so the
    // root is stopped first. Clearing it as well keeps its count at 3 instead of 6.
    effects[0]->Stop(false);
    effects[0]->Clear(false);
    effects[0]->Play();
    Run(scene, 0.1);
    for (const ParticleEffect* effect : effects) EXPECT_EQ(effect->ParticleCount(), 3u);

    effects[0]->Stop(false);
    EXPECT_TRUE(effects[1]->IsEmitting()) << "a stop without children leaves them";
    EXPECT_TRUE(effects[0]->IsPlaying(true));
}

TEST_F(EmissionTest, RemovesItselfAfterItsDuration) {
    // Both ways of asking for removal, the field in the file and the call at run time, must act at
    // the same moment.
    for (const bool authored : {false, true}) {
        SCOPED_TRACE(authored ? "removeAfterDuration field" : "RemoveAfterDuration call");
        Scene scene(1);
        SceneObject& object = Build(
            scene, EffectFile(std::string(R"("duration": 0.5, "rateOverTime": 10)") +
                              (authored ? R"(, "removeAfterDuration": true)" : "")));
        if (!authored) object.GetComponent<ParticleEffect>()->RemoveAfterDuration();
        const Ref<SceneObject> ref(&object);
        // The whole object is still there at 0.45 s and gone at 0.55 s, on either side of the 0.5
        // s duration. The ref is what makes this check possible after the object is destroyed.
        Run(scene, 0.45);
        EXPECT_TRUE(ref);
        Run(scene, 0.1);
        EXPECT_FALSE(ref);
    }
}

TEST_F(EmissionTest, SameSeedSameParticlesOtherSeedOthers) {
    // Position, speed, size and colour are all left to chance, and at a lifetime of 5 s none of
    // the particles has died after the 1 s run.
    const std::string fields =
        R"("shape": "Sphere", "radius": 1, "startSpeed": [0.5, 2], "startSize": [0.1, 0.3], "startLifetime": 5,
           "startColor": [[1, 0, 0, 1], [0, 0, 1, 1]], "gravityModifier": 0.5, "rateOverTime": 50)";
    auto positions = [&](std::uint64_t seed) {
        Scene scene(seed);
        ParticleEffect& effect = BuildEffect(scene, fields);
        Run(scene, 1);
        std::vector<float> out;
        for (const Particle& p : effect.Particles()) {
            // Five floats per particle, so 50 particles give the 250 values expected below. They
            // are compared exactly, since the same seed must repeat the same numbers.
            out.insert(out.end(), {p.position.x, p.position.y, p.position.z, p.size, p.color.x});
        }
        return out;
    };
    const auto first = positions(11);
    ASSERT_EQ(first.size(), 50u * 5);
    EXPECT_EQ(first, positions(11));
    EXPECT_NE(first, positions(12));
}

TEST_F(EmissionTest, WithoutSimulationTheClockAndTheSceneRandomAreUnchanged) {
    const std::string fields = R"("duration": 1, "startLifetime": 0.5, "rateOverTime": 40)";
    struct Sample {
        bool emitting, playing;
        float time;
        float sceneDraw;
    };
    auto run = [&](bool simulate) {
        // Set before the scene and the effect are built, so the whole run uses one mode. The
        // fixture's TearDown switches simulation off whatever the last run chose.
        ParticleEffect::SetSimulationEnabled(simulate);
        Scene scene(3);
        ParticleEffect& effect = BuildEffect(scene, fields);
        std::vector<Sample> samples;
        // Twelve steps of 0.15 s make 1.8 s, past the end of play at 1 + 0.5 = 1.5 s, so the
        // samples cover emitting, fading out and finished.
        for (int i = 0; i < 12; ++i) {
            Run(scene, 0.15);
            samples.push_back({effect.IsEmitting(), effect.IsPlaying(), effect.Time(), 0});
        }
        // One draw at the very end, kept in the last sample only. If emitting particles drew from
        // the scene's generator, the run without them would get a different number here.
        samples.back().sceneDraw = scene.GetRandom().Range(0.0f, 1.0f);
        return std::make_pair(samples, effect.ParticleCount());
    };
    const auto [withParticles, countWith] = run(true);
    const auto [without, countWithout] = run(false);
    EXPECT_EQ(countWithout, 0u);
    ASSERT_EQ(withParticles.size(), without.size());
    for (std::size_t i = 0; i < without.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(without[i].emitting, withParticles[i].emitting);
        EXPECT_EQ(without[i].playing, withParticles[i].playing);
        // Compared exactly, without a tolerance, because the clock must take the same steps in
        // both modes.
        EXPECT_EQ(without[i].time, withParticles[i].time);
        EXPECT_EQ(without[i].sceneDraw, withParticles[i].sceneDraw);
    }
    EXPECT_FALSE(without.back().playing);
    EXPECT_TRUE(without.front().emitting);
}

TEST_F(EmissionTest, ScaledGameTimeDrivesTheEffect) {
    Scene scene(1);
    ParticleEffect& effect = BuildEffect(scene, R"("duration": 10, "startLifetime": 100, "rateOverTime": 10)");
    scene.GetTime().timeScale = 0;
    Run(scene, 1);
    // A time scale of zero freezes the effect: a second of frames emits nothing and leaves its
    // time at 0.
    EXPECT_EQ(effect.ParticleCount(), 0u);
    EXPECT_EQ(effect.Time(), 0);
    scene.GetTime().timeScale = 0.5;
    Run(scene, 1);
    // One second at half speed is 0.5 s of game time, and 10 x 0.5 = 5.
    EXPECT_EQ(effect.ParticleCount(), 5u);
}

}  // namespace
}  // namespace oob::test
