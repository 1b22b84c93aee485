/*
 * Checks how a scene turns frame times into fixed steps and frame updates, along with the input,
 * random and noise helpers. Each frame adds its time, capped and scaled, to a store from which
 * 0.02 s steps are taken before the frame update runs. Input is fed by pushes that take effect at
 * the next BeginFrame.
 */
#include "platform/core/Scene.h"

#include <gtest/gtest.h>

namespace oob {
namespace {

struct StepCounter : Component {
    using Component::Component;
    int frames = 0;
    int fixedSteps = 0;
    void OnFrame() override { ++frames; }
    void OnFixedStep() override { ++fixedSteps; }
};

TEST(FrameLoop, FixedStepsFollowAccumulatedGameTime) {
    struct Case {
        double frameTime;
        double timeScale;
        int frames;
        int expectedFixed;
    };
    const Case cases[] = {
        {1.0 / 60, 1, 60, 50},  // one second of frames gives fifty 0.02 s steps
        {0.1, 1, 1, 5},         // the cap
        {0.5, 1, 1, 5},         // frame time is capped at 0.1 s and steps at 5
        {1.0 / 60, 0.5, 60, 25},
        {1.0 / 60, 0, 60, 0},   // frozen time: no fixed steps, frames go on
    };
    for (const auto& c : cases) {
        // A new scene for each case, so no time left over from one case counts towards the next.
        Scene scene;
        auto& counter = scene.CreateObject("o").AddComponent<StepCounter>();
        scene.GetTime().timeScale = c.timeScale;
        for (int i = 0; i < c.frames; ++i) scene.Frame(c.frameTime);
        EXPECT_EQ(counter.fixedSteps, c.expectedFixed) << c.frameTime << " x" << c.timeScale;
        EXPECT_EQ(counter.frames, c.frames);
    }
}

TEST(FrameLoop, TimeAdvancesScaledAndReal) {
    Scene scene;
    scene.GetTime().timeScale = 0.5;
    // Ten frames of 0.05 s make 0.5 s of real time and, at half speed, 0.25 s of game time.
    for (int i = 0; i < 10; ++i) scene.Frame(0.05);
    EXPECT_NEAR(scene.GetTime().gameTime, 0.25, 1e-9);
    EXPECT_NEAR(scene.GetTime().realTime, 0.5, 1e-9);
    EXPECT_EQ(scene.GetTime().frameCount, 10);
}

TEST(FrameLoop, FixedStepComesBeforeFrameUpdateAndSystemsRunInIt) {
    Scene scene;
    std::vector<std::string> order;
    struct Probe : Component {
        Probe(SceneObject& o, std::vector<std::string>& out) : Component(o), out(out) {}
        std::vector<std::string>& out;
        void OnFixedStep() override { out.push_back("fixed"); }
        void OnFrame() override { out.push_back("frame"); }
    };
    scene.CreateObject("o").AddComponent<Probe>(order);
    scene.AddFixedStepSystem([&] { order.push_back("physics"); });
    // Exactly one fixed step's worth of time, so each entry appears once. The system runs after
    // the components' own fixed step.
    scene.Frame(0.02);
    EXPECT_EQ(order, (std::vector<std::string>{"fixed", "physics", "frame"}));
}

TEST(Input, PressHeldReleasePerFrame) {
    Input input;
    input.PushDown({10, 20});
    input.BeginFrame();
    EXPECT_TRUE(input.Pressed());
    EXPECT_TRUE(input.Held());
    EXPECT_FALSE(input.Released());
    EXPECT_EQ(input.Position(), glm::vec2(10, 20));
    // A press lasts for one frame only: with nothing new pushed, this call clears it while the
    // held state stays.
    input.BeginFrame();
    EXPECT_FALSE(input.Pressed());
    EXPECT_TRUE(input.Held());
    input.PushUp({11, 21});
    input.BeginFrame();
    EXPECT_TRUE(input.Released());
    EXPECT_FALSE(input.Held());
    // Down and up within one frame: both edges are seen.
    input.PushDown({1, 1});
    input.PushUp({1, 1});
    input.BeginFrame();
    EXPECT_TRUE(input.Pressed());
    EXPECT_TRUE(input.Released());
}

TEST(Random, SeededDrawsRepeatAndStayInRange) {
    Random a(42), b(42), c(43);
    bool differs = false;
    int counts[3] = {0, 0, 0};
    for (int i = 0; i < 3000; ++i) {
        // The upper bound is excluded for integers, giving 0, 1 or 2; the float draw below may
        // reach its upper bound.
        const int x = a.Range(0, 3);
        EXPECT_EQ(x, b.Range(0, 3));
        differs |= x != c.Range(0, 3);
        ASSERT_GE(x, 0);
        ASSERT_LT(x, 3);
        ++counts[x];
        const float f = a.Range(-0.1f, 0.1f);
        // The result is not needed, but the draw is: without it b would fall behind a and the
        // integer comparison would fail.
        b.Range(-0.1f, 0.1f);
        ASSERT_GE(f, -0.1f);
        ASSERT_LE(f, 0.1f);
    }
    EXPECT_TRUE(differs);
    // 3000 draws over three values average 1000 each; the margin of 120 leaves room for chance.
    for (int n : counts) EXPECT_NEAR(n, 1000, 120);
    EXPECT_EQ(a.Range(5, 5), 5);
}

TEST(Perlin, StaysInUnitRangeAndIsSmooth) {
    // Started at the opposite ends of the range, so the first sample replaces both. The samples
    // then run from x = 0 to about 27.4 and so cross many lattice cells.
    float lo = 1, hi = 0;
    for (int i = 0; i < 2000; ++i) {
        const float x = i * 0.0137f, y = 1234.5f;
        const float v = PerlinNoise(x, y);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        EXPECT_LT(std::abs(PerlinNoise(x + 0.001f, y) - v), 0.01f);
    }
    EXPECT_GE(lo, 0);
    EXPECT_LE(hi, 1);
    EXPECT_GT(hi - lo, 0.3f) << "noise should vary";
    // Raw noise is zero at whole coordinates, which lands in the middle once mapped to the range 0
    // to 1.
    EXPECT_NEAR(PerlinNoise(3, 7), 0.5f, 1e-6) << "zero at lattice points";
}

}  // namespace
}  // namespace oob
