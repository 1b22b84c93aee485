// The --fps counter: the rate frames reach the screen, not the rate the work alone would allow.
#include <gtest/gtest.h>

#include "app/FrameRateCounter.h"

namespace oob {
namespace {

TEST(FrameRateCounter, ShowsTheRateFramesAreShownAndTheWorkBesideIt) {
    struct Case {
        double interval, work;
        const char* text;
    };
    const Case cases[] = {
        {1.0 / 60, 0.0065, "60 fps  6.5 ms work"},   // paced to the display: the work is a fraction
        {1.0 / 30, 0.0330, "30 fps  33.0 ms work"},  // the work sets the pace
        {1.0 / 144, 0.0040, "144 fps  4.0 ms work"},
    };
    for (const Case& c : cases) {
        FrameRateCounter counter;
        for (int frame = 0; frame < 30; ++frame) counter.Add(c.interval, c.work);
        EXPECT_EQ(counter.Text(), c.text);
    }
}

TEST(FrameRateCounter, OneSlowFrameMovesTheDigitsALittleAndTheyComeBack) {
    FrameRateCounter counter;
    for (int frame = 0; frame < 60; ++frame) counter.Add(1.0 / 60, 0.005);
    counter.Add(0.1, 0.09);
    EXPECT_GT(counter.FramesPerSecond(), 35);
    EXPECT_LT(counter.FramesPerSecond(), 59);
    for (int frame = 0; frame < 120; ++frame) counter.Add(1.0 / 60, 0.005);
    EXPECT_NEAR(counter.FramesPerSecond(), 60, 0.5);
    EXPECT_NEAR(counter.WorkMilliseconds(), 5, 0.1);
}

}  // namespace
}  // namespace oob
