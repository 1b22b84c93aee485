// Start values as gameplay reads and replaces them: authored constants and ranges, their value at
// time 0, a colour given to a whole hierarchy, and the curves over a particle's life.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "EffectFixture.h"

namespace oob::test {
namespace {

using StartValuesTest = EffectFixture;

TEST_F(StartValuesTest, AuthoredValuesReadAsConstantsOrRangesWithTheirValueAtTimeZero) {
    struct Case {
        std::string json;
        bool constant;
        float atZero;
    };
    // A range reads at time 0 as its midpoint, (0.6 + 1.0) / 2 = 0.8. A range whose ends are equal
    // counts as a constant, so [2, 2] must not be reported as a range.
    const std::vector<Case> cases = {{"0.8", true, 0.8f}, {"[0.6, 1.0]", false, 0.8f}, {"[2, 2]", true, 2.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        Scene scene(1);
        ParticleEffect& effect = BuildEffect(scene, R"("startLifetime": )" + c.json + R"(, "startSize": )" + c.json);
        EXPECT_EQ(effect.StartLifetime().IsConstant(), c.constant);
        EXPECT_FLOAT_EQ(effect.StartLifetime().AtTimeZero(), c.atZero);
        EXPECT_FLOAT_EQ(effect.StartSize().AtTimeZero(), c.atZero);
    }
}

TEST_F(StartValuesTest, ShrunkStartValuesApplyToEveryNewParticle) {
    // The pool's small landing: half the lifetime, three quarters of the size, as constants.
    Scene scene(5);
    // With playOnStart off, the burst waits for Play, which comes after both values have been
    // replaced.
    ParticleEffect& effect =
        BuildEffect(scene, R"("playOnStart": false, "startLifetime": [0.6, 1.0], "startSize": [0.2, 0.6],
                              "bursts": [{"time": 0, "count": 40}])");
    // Reads the authored range's midpoint before overwriting it: 0.8 × 0.5 = 0.4 for the lifetime,
    // and below 0.4 × 0.75 = 0.3 for the size.
    effect.SetStartLifetime(ParticleValue::Constant(effect.StartLifetime().AtTimeZero() * 0.5f));
    effect.SetStartSize(ParticleValue::Constant(effect.StartSize().AtTimeZero() * 0.75f));
    effect.Play();
    Run(scene, 1.0 / 60);
    ASSERT_EQ(effect.ParticleCount(), 40u);
    for (const Particle& p : effect.Particles()) {
        // Every particle must match, since a constant leaves no random spread; a leftover range
        // would give differing lifetimes.
        EXPECT_FLOAT_EQ(p.lifetime, 0.4f);
        EXPECT_FLOAT_EQ(p.startSize, 0.3f);
    }
}

TEST_F(StartValuesTest, RangesSpreadOverTheirWholeSpan) {
    Scene scene(5);
    ParticleEffect& effect =
        BuildEffect(scene, R"("startLifetime": [1, 2], "startColor": [[1, 0, 0, 1], [0, 0, 1, 0.5]],
                              "bursts": [{"time": 0, "count": 200}])");
    Run(scene, 1.0 / 60);
    // Both start outside the range on the wrong side, so the first particle replaces them. If none
    // were born, lo would stay 10 and fail the check against 1.1.
    float lo = 10, hi = 0;
    for (const Particle& p : effect.Particles()) {
        lo = std::min(lo, p.lifetime);
        hi = std::max(hi, p.lifetime);
        // Red runs from 1 to 0 while blue runs from 0 to 1, so they add up to 1 only when one
        // random factor mixes the whole colour. Channels drawn separately would break this.
        EXPECT_NEAR(p.startColor.x + p.startColor.z, 1, 1e-5) << "a mix between the two colours";
        EXPECT_GE(p.startColor.w, 0.5f);
    }
    EXPECT_GE(lo, 1.0f);
    EXPECT_LE(hi, 2.0f);
    // Staying inside the range is not enough: 200 particles must also come within 0.1 of both
    // ends.
    EXPECT_LT(lo, 1.1f);
    EXPECT_GT(hi, 1.9f);
}

TEST_F(StartValuesTest, StartColourReachesEveryEffectOfAHierarchyAndNothingElse) {
    Scene scene(1);
    const std::string fields = R"("startColor": [1, 1, 1, 1], "startLifetime": 5, "rateOverTime": 30)";
    // The root and both children carry effects of their own, and the last child is built inactive,
    // which makes three to recolour.
    SceneObject& marker =
        Build(scene, EffectFile(fields, Child("glow", fields) + ", " + Child("hidden", fields, false)));
    // Shares the scene but not the hierarchy, so it shows whether the change leaks out; its colour
    // must still be white afterwards.
    ParticleEffect& outside = BuildEffect(scene, fields);
    const glm::vec4 colour{0.2f, 0.7f, 0.9f, 0.35f};

    ParticleEffect::SetStartColorInHierarchy(marker, colour);
    const auto effects = ParticleEffect::InHierarchy(marker);
    ASSERT_EQ(effects.size(), 3u) << "inactive children count too";
    for (const ParticleEffect* effect : effects) {
        EXPECT_TRUE(effect->StartColor().IsConstant());
        // A constant keeps its value in min, so that is the field to compare.
        EXPECT_EQ(effect->StartColor().min, colour);
    }
    EXPECT_EQ(outside.StartColor().min, glm::vec4(1));

    // At 30 a second, half a second gives about 15 particles, and a lifetime of 5 lets none die.
    // This shows the new colour reaches particles, not just the setting.
    Run(scene, 0.5);
    ASSERT_GT(effects[1]->ParticleCount(), 0u);
    for (const Particle& p : effects[1]->Particles()) EXPECT_EQ(p.startColor, colour);
}

TEST_F(StartValuesTest, CurvesShapeColourAndSizeOverALife) {
    Scene scene(1);
    // The size keys are given with time 1 before time 0, so the expected sizes hold only if keys
    // are put in time order before use.
    ParticleEffect& effect = BuildEffect(
        scene, R"("startLifetime": 1, "startSize": 2, "startColor": [1, 0.5, 1, 1], "bursts": [{"time": 0, "count": 1}],
                  "sizeOverLifetime": [{"time": 1, "size": 0}, {"time": 0, "size": 1}],
                  "colorOverLifetime": [{"time": 0, "color": [1, 1, 1, 0]}, {"time": 0.2, "color": [1, 1, 1, 1]},
                                        {"time": 1, "color": [0, 1, 1, 0]}])");
    Run(scene, 1.0 / 60);  // born at the end of the first frame
    ASSERT_EQ(effect.ParticleCount(), 1u);
    EXPECT_FLOAT_EQ(effect.Particles()[0].size, 2);
    EXPECT_FLOAT_EQ(effect.Particles()[0].color.w, 0);
    // Age 0.1 is halfway between the colour keys at 0 and 0.2, so alpha is halfway from 0 to 1.
    Run(scene, 0.1);
    EXPECT_NEAR(effect.Particles()[0].color.w, 0.5f, 1e-3);
    Run(scene, 0.5);  // age 0.6
    const Particle& p = effect.Particles()[0];
    // Size falls from 1 to 0 over the life, so at age 0.6 it is 2 × (1 - 0.6) = 0.8.
    EXPECT_NEAR(p.size, 0.8f, 1e-3);
    // Age 0.6 is halfway between the keys at 0.2 and 1, where alpha and red both go from 1 to 0.
    // Green stays 1 in the curve, so its 0.5 comes from the start colour alone.
    EXPECT_NEAR(p.color.w, 0.5f, 1e-3);
    EXPECT_NEAR(p.color.x, 0.5f, 1e-3);
    EXPECT_NEAR(p.color.y, 0.5f, 1e-3) << "the curve multiplies the start colour";
}

TEST(ParticleCurves, EvaluateHoldsTheEndsAndBlendsBetweenKeys) {
    const std::vector<ParticleSizeKey> keys = {{0.25f, 1}, {0.5f, 3}, {1, 0}};
    // Before the first key its size holds, so age 0 gives 1. Between keys the blend is linear:
    // 0.375 is midway from 1 to 3 and gives 2, 0.75 is midway from 3 to 0 and gives 1.5.
    const std::vector<std::pair<float, float>> expected = {{0, 1},      {0.25f, 1}, {0.375f, 2},
                                                           {0.5f, 3},   {0.75f, 1.5f}, {1, 0}};
    for (const auto& [age, size] : expected) EXPECT_FLOAT_EQ(EvaluateSize(keys, age), size) << age;
    // No keys means a factor of 1, and white for colour, so multiplying by an absent curve leaves
    // the start values unchanged.
    EXPECT_FLOAT_EQ(EvaluateSize({}, 0.5f), 1);
    EXPECT_EQ(EvaluateColor({}, 0.5f), glm::vec4(1));
}

}  // namespace
}  // namespace oob::test
