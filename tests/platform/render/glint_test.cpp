// A coin's glint: a bright band that sweeps over a surface with _Glint as time goes on, and stays off
// surfaces without it.
#include <gtest/gtest.h>

#include <algorithm>

#include "SceneFixture.h"

namespace oob {
namespace {

using RenderGlGlint = test::SceneFixture;

TEST_F(RenderGlGlint, TheBandSweepsOverAGlintingSurfaceOnly) {
    for (float glint : {1.f, 0.f}) {
        SCOPED_TRACE(testing::Message() << "_Glint " << glint);
        scene = std::make_unique<Scene>();
        PlainSky({0, 0, 0, 1});
        AddCamera({0, 0, 4});
        auto gold = Colour({0.6f, 0.45f, 0.1f, 1}, "lit");
        gold->SetFloat("_Glint", glint);
        AddMesh("Coin", "box", gold, {0, 0, 0}, {2, 2, 0.2f});
        int low = 255, high = 0;
        for (int step = 0; step < 32; ++step) {
            scene->GetTime().realTime = step * 0.05;  // two sweeps' worth of time
            const Bitmap image = DrawAndRead();
            const int red = PixelAt(image, image.width / 2, image.height / 2).x;
            low = std::min(low, red);
            high = std::max(high, red);
        }
        if (glint > 0) {
            EXPECT_GT(high - low, 60) << "a flash passes the centre";
        } else {
            EXPECT_LE(high - low, 1) << "no glint, no change";
        }
    }
}

}  // namespace
}  // namespace oob
