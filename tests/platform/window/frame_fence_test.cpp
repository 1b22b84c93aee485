#include "platform/window/FrameFence.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SlowDraw.h"
#include "platform/window/Window.h"

namespace oob {
namespace {

using test::DoneSoFar;

class FrameFenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        WindowOptions options;
        options.offscreen = true;
        options.vsync = false;
        std::string error;
        window = Window::Create(options, &error);
        ASSERT_TRUE(window) << error;
        slow = std::make_unique<test::SlowDraw>(300);
        ASSERT_TRUE(slow->Ok());
    }
    void TearDown() override {
        for (GLsync sync : probes) glDeleteSync(sync);
        slow.reset();
        window.reset();
    }
    // A fence at the same point as the frame's mark, which the test can look at without waiting.
    GLsync Probe() { return probes.emplace_back(glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0)); }

    std::unique_ptr<Window> window;
    std::unique_ptr<test::SlowDraw> slow;
    std::vector<GLsync> probes;
};

TEST_F(FrameFenceTest, WaitReturnsOnlyOnceTheMarkedFrameIsDone) {
    FrameFence fence;
    EXPECT_FALSE(fence.Pending());
    fence.WaitForPrevious();  // nothing marked: nothing to wait for
    slow->Submit();
    const GLsync frame = Probe();
    fence.Mark();
    EXPECT_TRUE(fence.Pending());
    if (DoneSoFar(frame)) GTEST_SKIP() << "the slow draw was done before the test could look";
    fence.WaitForPrevious();
    EXPECT_TRUE(DoneSoFar(frame));
    EXPECT_FALSE(fence.Pending());
}

// The frame loop's order: build the next frame, wait for the one before, swap, mark. The next frame's
// submission must not wait for the one in flight, and no more than one may be left in flight.
TEST_F(FrameFenceTest, NextFrameIsBuiltWhileThePreviousIsDrawnAndNeverTwoAreLeftInFlight) {
    FrameFence fence;
    std::vector<GLsync> frames;
    int overlapped = 0;
    for (int n = 0; n < 4; ++n) {
        slow->Submit();
        if (n > 0 && !DoneSoFar(frames.back())) ++overlapped;
        frames.push_back(Probe());
        fence.WaitForPrevious();
        if (n > 0) {
            EXPECT_TRUE(DoneSoFar(frames[std::size_t(n - 1)])) << "frame " << n - 1;
        }
        window->Swap();
        fence.Mark();
    }
    fence.WaitForPrevious();
    EXPECT_TRUE(DoneSoFar(frames.back()));
    // A loop that finished every frame before building the next would never overlap.
    EXPECT_GT(overlapped, 0);
}

}  // namespace
}  // namespace oob
