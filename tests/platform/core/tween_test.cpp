/*
 * Tests the easing curves and the tweens a scene advances each frame: their values, completion
 * calls, killing, clocks and the end of their owner. Tweens are started with an owner object and a
 * callback, and frames of 0.1 s then drive them, so expected values follow from elapsed time over
 * duration. The callbacks write to local variables of the test, which must outlive the frames run.
 */
#include "platform/core/Scene.h"

#include <gtest/gtest.h>

namespace oob {
namespace {

TEST(Ease, StandardCurves) {
    struct Case {
        Ease ease;
        float x;
        float expected;
    };
    // OutQuint at 0.5 is 1 - 0.5^5 = 0.96875, and OutBack mirrors InBack as 1 + 0.0876975. The
    // back and elastic curves leave the 0 to 1 range on the way.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},      {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutQuint, 0.5f, 0.96875f},  {Ease::InBack, 0.5f, -0.0876975f},
        {Ease::OutBack, 0.5f, 1.0876975f}, {Ease::InOutBack, 0.25f, -0.0996818f},
        {Ease::InOutBack, 0.75f, 1.0996818f}, {Ease::OutElastic, 0.5f, 1.015625f},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(Evaluate(c.ease, c.x), c.expected, 1e-4) << static_cast<int>(c.ease) << " at " << c.x;
    }
    for (Ease e : {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InCubic, Ease::OutQuint, Ease::InBack,
                   Ease::OutBack, Ease::InOutBack, Ease::OutElastic}) {
        EXPECT_NEAR(Evaluate(e, 0), 0, 1e-6);
        EXPECT_NEAR(Evaluate(e, 1), 1, 1e-6);
    }
    EXPECT_EQ(kDefaultEase, Ease::OutQuad);
}

TEST(Tween, ValueReachesEndAndRunsCompletionOnce) {
    Scene scene;
    auto& o = scene.CreateObject("o");
    float value = 0;
    int completions = 0;
    scene.GetTweens()
        .Value<float>(&o, 0, 10, 0.5f, [&](const float& v) { value = v; })
        .SetEase(Ease::Linear)
        .OnComplete([&] { ++completions; });
    // A fifth of the 0.5 s passes here, so the linear value is 10 × 0.2 = 2.
    scene.Frame(0.1);
    EXPECT_NEAR(value, 2, 1e-4);
    for (int i = 0; i < 10; ++i) scene.Frame(0.1);
    EXPECT_EQ(value, 10);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(scene.GetTweens().ActiveCount(), 0u);
}

TEST(Tween, KillAndKillByTargetSkipCompletion) {
    Scene scene;
    auto& o = scene.CreateObject("o");
    int completions = 0;
    int target = 0;
    float a = 0, b = 0, c = 0;
    auto ta = scene.GetTweens().Value<float>(&o, 0, 1, 1, [&](const float& v) { a = v; });
    ta.OnComplete([&] { ++completions; });
    scene.GetTweens().Value<float>(&o, 0, 1, 1, [&](const float& v) { b = v; }).SetTarget(&target).OnComplete([&] {
        ++completions;
    });
    scene.GetTweens().Value<float>(&o, 0, 1, 1, [&](const float& v) { c = v; }).SetTarget(&target);
    scene.Frame(0.1);
    ta.Kill();
    // The target is only an address used as a key. Two tweens were given it; ta was not, and has
    // already been killed through its own handle.
    EXPECT_EQ(scene.GetTweens().KillTarget(&target), 2);
    const float frozen = b;
    for (int i = 0; i < 20; ++i) scene.Frame(0.1);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(b, frozen);
    EXPECT_LT(a, 1);
    EXPECT_LT(c, 1);
}

TEST(Tween, TimeModes) {
    Scene scene;
    auto& o = scene.CreateObject("o");
    float game = 0, real = 0, fixed = 0;
    auto& tweens = scene.GetTweens();
    tweens.Value<float>(&o, 0, 1, 1, [&](const float& v) { game = v; }).SetEase(Ease::Linear);
    tweens.Value<float>(&o, 0, 1, 1, [&](const float& v) { real = v; }).SetEase(Ease::Linear).SetMode(TimeMode::Real);
    tweens.Value<float>(&o, 0, 1, 1, [&](const float& v) { fixed = v; }).SetEase(Ease::Linear).SetMode(TimeMode::Fixed);
    // A zero scale stops game time and with it the fixed steps, while the real-time tween gains 5
    // × 0.1 = 0.5.
    scene.GetTime().timeScale = 0;
    for (int i = 0; i < 5; ++i) scene.Frame(0.1);
    EXPECT_EQ(game, 0);
    EXPECT_EQ(fixed, 0);
    EXPECT_NEAR(real, 0.5, 1e-5);
    scene.GetTime().timeScale = 1;
    scene.Frame(0.1);
    EXPECT_NEAR(game, 0.1, 1e-5);
    EXPECT_NEAR(fixed, 0.1, 1e-5);  // five fixed steps of 0.02
}

TEST(Tween, DestroyedOwnerEndsQuietly) {
    Scene scene;
    auto& o = scene.CreateObject("o");
    int applied = 0, completions = 0;
    scene.GetTweens().Start(&o, 0.5f, [&](float) { ++applied; }).OnComplete([&] { ++completions; });
    scene.Frame(0.1);
    o.DestroyImmediate();
    for (int i = 0; i < 10; ++i) scene.Frame(0.1);
    // The one call comes from the single frame before destruction; the later frames apply nothing.
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(scene.GetTweens().ActiveCount(), 0u);
}

TEST(Tween, RotationTakesTheShortestArcAndVectorsInterpolate) {
    const glm::quat from = glm::angleAxis(glm::radians(10.0f), glm::vec3(0, 1, 0));
    // Negating a quaternion keeps its rotation but makes a plain blend travel the long way round,
    // so a halfway angle of 20 degrees shows that the sign was handled.
    const glm::quat to = -glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0));  // same rotation, other sign
    const glm::quat mid = TweenLerp(from, to, 0.5f);
    EXPECT_NEAR(glm::degrees(glm::angle(mid)), 20, 1e-3);
    const glm::vec4 colour = TweenLerp(glm::vec4(0, 0, 0, 0), glm::vec4(1, 0.5f, 0, 1), 0.5f);
    EXPECT_NEAR(colour.y, 0.25f, 1e-6);
    EXPECT_NEAR(colour.w, 0.5f, 1e-6);
}

TEST(Tween, CompletionMayStartAnotherTween) {
    Scene scene;
    auto& o = scene.CreateObject("o");
    float second = 0;
    // The first tween ends in the first frame, and its completion adds the second while tweens are
    // being advanced. The new one must wait for the next frame, where its full 0.1 s passes at
    // once.
    scene.GetTweens().Start(&o, 0.1f, [](float) {}).OnComplete([&] {
        scene.GetTweens().Value<float>(&o, 0, 1, 0.1f, [&](const float& v) { second = v; }).SetEase(Ease::Linear);
    });
    scene.Frame(0.1);
    EXPECT_EQ(second, 0) << "starts with the next advance";
    scene.Frame(0.1);
    EXPECT_EQ(second, 1);
}

}  // namespace
}  // namespace oob
