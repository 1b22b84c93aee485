// The pacer against the swaps it meets: one that waits for the display is never slowed further, one
// that comes back at once is held to the refresh rate (60 Hz when the display does not say), and a
// frame slower than a refresh is never held at all.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "app/FramePacer.h"

namespace oob {
namespace {

TEST(FramePacer, HoldsOnlySwapsThatDoNotWaitForTheDisplay) {
    struct Case {
        std::string name;
        double refreshHz;
        std::vector<double> elapsed;  // each frame's work and swap, seconds
        std::size_t pacedFrom;        // the first frame that sleeps; elapsed.size(): none does
    };
    const double p60 = 1.0 / 60;
    const std::vector<double> quick(40, 0.0013);  // a virtual X server's swap: 750 frames a second
    std::vector<double> quickThenWaiting = quick;
    quickThenWaiting.insert(quickThenWaiting.end(), 40, p60);
    const Case cases[] = {
        {"vsync holds every swap a refresh", 60, std::vector<double>(40, p60 * 0.995), 40},
        {"a quick swap, refresh unknown", 0, quick, FramePacer::kWindow / 2},
        {"a quick swap at 144 Hz", 144, quick, FramePacer::kWindow / 2},
        {"frames slower than a refresh", 60, std::vector<double>(40, 0.030), 40},
        // Half early is not yet more than half.
        {"every other frame quick",
         60,
         {0.001, p60, 0.001, p60, 0.001, p60, 0.001, p60, 0.001, p60,
          0.001, p60, 0.001, p60, 0.001, p60, 0.001, p60, 0.001, p60},
         20},
    };
    for (const Case& c : cases) {
        FramePacer pacer(c.refreshHz);
        const double period = 1.0 / (c.refreshHz > 0 ? c.refreshHz : 60);
        EXPECT_DOUBLE_EQ(pacer.Period(), period) << c.name;
        for (std::size_t i = 0; i < c.elapsed.size(); ++i) {
            const double sleep = pacer.SleepAfterSwap(c.elapsed[i]);
            if (i < c.pacedFrom) {
                EXPECT_EQ(sleep, 0) << c.name << ", frame " << i;
            } else {
                EXPECT_NEAR(sleep, period - c.elapsed[i], 1e-12) << c.name << ", frame " << i;
            }
        }
    }
}

TEST(FramePacer, KeepsHoldingAMachineThatOftenMissesTheEarlyMark) {
    FramePacer pacer(60);
    const double p60 = 1.0 / 60;
    for (int i = 0; i < 40; ++i) pacer.SleepAfterSwap(0.004);
    // Busy: three frames in four take longer than kEarly of a refresh, yet less than one.
    const double slow = p60 * (FramePacer::kEarly + 1) / 2;
    for (int i = 0; i < 64; ++i) {
        const double elapsed = i % 4 == 3 ? 0.004 : slow;
        EXPECT_NEAR(pacer.SleepAfterSwap(elapsed), p60 - elapsed, 1e-12) << "frame " << i;
    }
}

TEST(FramePacer, StopsHoldingOnceTheSwapWaitsAgain) {
    FramePacer pacer(60);
    const double p60 = 1.0 / 60;
    for (int i = 0; i < 40; ++i) pacer.SleepAfterSwap(0.001);
    ASSERT_GT(pacer.SleepAfterSwap(0.001), 0);
    EXPECT_EQ(pacer.SleepAfterSwap(0.020), 0) << "a frame that took longer than a refresh is not held";
    // A compositor that starts waiting for the display: each swap now takes a refresh.
    std::vector<double> sleeps;
    for (std::size_t i = 0; i < FramePacer::kWindow; ++i) sleeps.push_back(pacer.SleepAfterSwap(p60 * 0.99));
    EXPECT_GT(sleeps.front(), 0) << "one waiting swap does not undo what the others showed";
    EXPECT_GT(sleeps[FramePacer::kWindow - 3], 0) << "a quick swap in the window still shows it does not wait";
    EXPECT_EQ(sleeps.back(), 0) << "once every swap waits, none is held";
}

}  // namespace
}  // namespace oob
