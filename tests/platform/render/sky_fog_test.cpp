// The level palette's two ways of meeting the horizon: a sky graded by the view's elevation, with its
// bottom colour at the horizon, and distance fog that fades lit surfaces into that same colour.
#include <gtest/gtest.h>

#include <cmath>

#include "SceneFixture.h"

namespace oob {
namespace {

const glm::vec4 kTop{0.1f, 0.2f, 0.9f, 1};
const glm::vec4 kHorizon{0.9f, 0.8f, 0.3f, 1};

class RenderGlSkyFog : public test::SceneFixture {
protected:
    void HorizonSky(float fogDensity) {
        auto sky = std::make_shared<Material>("sky");
        sky->SetColor("_TopColor", kTop);
        sky->SetColor("_BottomColor", kHorizon);
        sky->SetFloat("_Exponent", 1);
        sky->SetFloat("_Horizon", 1);
        sky->SetFloat("_FogDensity", fogDensity);
        RenderSettings::SetSkybox(sky);
    }
};

TEST_F(RenderGlSkyFog, TheHorizonSkyIsItsBottomColourAtEyeLevelAndRisesWithTheView) {
    HorizonSky(0);
    const Camera& camera = AddCamera({0, 0, 5});  // looking level along -z
    const Bitmap image = DrawAndRead();
    const int x = image.width / 2;
    EXPECT_TRUE(test::Near(image.At(x, image.height / 2), kHorizon, 4)) << "the horizon";
    EXPECT_TRUE(test::Near(image.At(x, image.height - 1), kHorizon, 4)) << "below the horizon";
    // The top edge looks up by half the field of view: that far up the gradient.
    const float up = std::sin(glm::radians(camera.fieldOfView / 2));
    EXPECT_TRUE(test::Near(image.At(x, 0), glm::mix(kHorizon, kTop, up), 4));
}

TEST_F(RenderGlSkyFog, FarSurfacesFadeIntoTheHorizonColourAndNearOnesKeepTheirs) {
    struct Case {
        float distance;
        float density;
        bool fogged;
    };
    for (Case c : {Case{3, 0.05f, false}, Case{60, 0.05f, true}, Case{60, 0, false}}) {
        SCOPED_TRACE(testing::Message() << c.distance << " units, density " << c.density);
        scene = std::make_unique<Scene>();
        HorizonSky(c.density);
        AddCamera({0, 0, 0}, {0, 0, -1});
        // Big enough to fill the centre at any distance.
        AddMesh("Box", "box", Colour({1, 0, 0, 1}, "lit"), {0, 0, -c.distance}, glm::vec3(c.distance * 0.3f));
        const Bitmap image = DrawAndRead();
        const glm::u8vec4 pixel = image.At(image.width / 2, image.height / 2);
        if (c.fogged) {
            EXPECT_TRUE(test::Near(pixel, kHorizon, 6));
        } else {
            EXPECT_GT(pixel.x, 3 * pixel.y) << "still red";
        }
    }
}

// The water under a level is drawn as an underlay, before the sky, so that the sky is not shaded where
// the water covers it: the picture must be the one a plain see-through plane over the sky gives, with a
// half-sunk box showing through it and a pane above it, in front, still blending over both. (What is
// transparent and under the water is hidden now, not seen faintly.)
TEST_F(RenderGlSkyFog, AnUnderlayLooksLikeASeeThroughPlaneOverTheSky) {
    auto draw = [&](bool underlay) {
        scene = std::make_unique<Scene>();
        HorizonSky(0);
        AddCamera({0, 0, 5}, {0, -1.5f, 0});
        auto water = Colour({0.1f, 0.4f, 0.8f, 0.6f}, "lit");
        water->SetTransparent(true);
        if (underlay) water->SetFloat("_Underlay", 1);
        AddMesh("Water", "plane", water, {0, -1, 0}, glm::vec3(400, 1, 400));
        AddMesh("Sunk", "box", Colour({1, 0, 0, 1}, "lit"), {0.6f, -1, 0}, glm::vec3(0.8f));
        auto glass = Colour({0.9f, 0.95f, 1, 0.4f}, "lit");
        glass->SetTransparent(true);
        AddMesh("Pane", "box", glass, {-0.6f, -0.5f, 2}, glm::vec3(0.8f, 0.8f, 0.05f));
        return DrawAndRead();
    };
    const Bitmap plain = draw(false);
    const Bitmap under = draw(true);
    ASSERT_EQ(plain.width, under.width);
    ASSERT_EQ(plain.height, under.height);
    int differing = 0;
    for (int y = 0; y < plain.height; ++y)
        for (int x = 0; x < plain.width; ++x) {
            const glm::ivec4 a(plain.At(x, y)), b(under.At(x, y));
            differing += glm::any(glm::greaterThan(glm::abs(a - b), glm::ivec4(2)));
        }
    EXPECT_EQ(differing, 0);
    // Not a picture of sky alone: the water tints the bottom, and the top is still graded sky.
    const int x = plain.width / 4;
    EXPECT_FALSE(test::Near(under.At(x, under.height - 1), kHorizon, 20)) << "water at the bottom";
    EXPECT_EQ(under.At(x, 0), plain.At(x, 0)) << "the same sky at the top";
    EXPECT_FALSE(test::Near(under.At(x, 0), kHorizon, 10)) << "sky above the horizon";
}

}  // namespace
}  // namespace oob
