// The picture a person checks by eye: a level-like scene under a start screen, saved as a PNG.
#include <gtest/gtest.h>

#include "LevelScene.h"
#include "SceneFixture.h"

namespace oob {
namespace {

using RenderGlSceneLevel = test::SceneFixture;

// Colours are judged by loose bounds on the channels and the gaps between them, since shading
// moves the exact values. The button's flat colour is the exception and is matched closely.
TEST_F(RenderGlSceneLevel, StartScreenOverALevelLooksRight) {
    RenderSettings::SetSkybox(GameMaterial("sky"));
    test::LevelScene level = test::BuildLevelScene(*scene, OOBLECK_SOURCE_CONTENT);
    ASSERT_TRUE(level.error.empty()) << level.error;
    Bitmap image = DrawAndRead();
    std::string error;
    // Saved before the colour checks, so the picture is there to look at even when one of them
    // fails.
    ASSERT_TRUE(WritePng(OOBLECK_RENDER_OUTPUT "/scene_level.png", image, &error)) << error;

    const Camera& camera = *Camera::Main();
    // Projects a world point through the main camera and reads the pixel it lands on, so the
    // samples follow the objects if the level's layout changes.
    auto at = [&](glm::vec3 world) {
        const glm::vec3 p = camera.WorldToScreenPoint(world);
        return PixelAt(image, int(p.x), int(p.y));
    };
    const glm::u8vec4 player = at(level.player->WorldPosition());
    EXPECT_GT(player.x, 150) << "orange player";
    EXPECT_GT(player.x, player.y + 40);
    EXPECT_GT(player.y, player.z + 20);
    const glm::u8vec4 pool = at(level.pool->WorldPosition() + glm::vec3(0, 0.5f, 0));
    EXPECT_GT(pool.x, 170) << "creamy oobleck";
    EXPECT_GT(pool.y, 140);
    EXPECT_GT(pool.x, pool.z + 40);

    const Rect2 button = ScreenRectOf(*level.button);
    const glm::u8vec4 buttonEdge = PixelAt(image, int(button.x + 6), int(button.Centre().y));
    EXPECT_TRUE(test::Near(buttonEdge, {0.15f, 0.72f, 0.36f, 1}, 1));
    // Title and counter put white ink in their rects.
    for (const TextLabel* label : {level.title, level.money}) {
        const Rect2 r = label->ScreenRect();
        int white = 0;
        for (int y = int(r.y); y < int(r.Max().y); ++y)
            for (int x = int(r.x); x < int(r.Max().x); ++x) {
                const glm::u8vec4 p = PixelAt(image, x, y);
                // The comparison adds 0 or 1 for each pixel. Only nearly pure white counts, which
                // leaves out the blended edges of the letters.
                white += p.x > 240 && p.y > 240 && p.z > 240;
            }
        EXPECT_GT(white, 300) << label->text;
    }
}

}  // namespace
}  // namespace oob
