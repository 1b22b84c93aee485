/*
 * Draws whole scenes through the renderer and checks chosen pixels of the framebuffer. The fixture
 * prepares a sky, a camera and a light, and each test adds its own meshes and materials. Frames
 * follow one order: BeginFrame, the sky if there is one, the meshes, the UI layer if there is one,
 * EndFrame, and then the readback. Bitmap rows count from the top, whereas UI rectangles count y
 * from the bottom.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "GlFixture.h"
#include "platform/render/GemImage.h"
#include "platform/render/Primitives.h"

namespace oob {
namespace {

const glm::vec4 kTop{0.20f, 0.45f, 0.90f, 1};
const glm::vec4 kBottom{0.95f, 0.80f, 0.60f, 1};

class RenderGlScene : public test::GlFixture {
protected:
    // The base goes first because the viewport is read below. A fatal assertion returns just from
    // the function it is in, so a failed base setup has to be noticed here before going on.
    void SetUp() override {
        GlFixture::SetUp();
        if (HasFatalFailure()) return;
        sky.SetColor("_TopColor", kTop);
        sky.SetColor("_BottomColor", kBottom);
        float aspect = float(viewport.width) / float(viewport.height);
        camera.view = glm::lookAt(glm::vec3(0, 0, 4), glm::vec3(0), glm::vec3(0, 1, 0));
        camera.projection = glm::perspective(glm::radians(45.0f), aspect, 0.1f, 100.0f);
        light.direction = {-0.4f, -1.0f, -0.6f};
        light.ambient = glm::vec3(0.25f);
    }

    // The matrices apply from right to left: scale, tilt by 20 degrees about x, turn by 30 degrees
    // about y, then move. The move is therefore neither scaled nor rotated.
    static glm::mat4 Turned(glm::vec3 at, float scale = 1) {
        glm::mat4 m = glm::translate(glm::mat4(1), at);
        m = glm::rotate(m, glm::radians(30.0f), glm::vec3(0, 1, 0));
        m = glm::rotate(m, glm::radians(20.0f), glm::vec3(1, 0, 0));
        return glm::scale(m, glm::vec3(scale));
    }

    Material sky{"sky"};
    ViewProjection camera;
    Lighting light;
};

TEST_F(RenderGlScene, RedLitBoxAtTheCentreUnderTheSkyGradient) {
    GpuMesh box(BoxMesh());
    Material red("lit");
    red.SetColor("_BaseColor", {0.9f, 0.1f, 0.1f, 1});
    MeshDraw draw{&box, &red, Turned({0, 0, 0}, 1.2f)};

    renderer->BeginFrame(viewport);
    renderer->DrawSky(sky);
    renderer->DrawMeshes(std::span(&draw, 1), camera, light);
    renderer->EndFrame();
    Bitmap image = ReadFramebuffer(viewport);

    glm::u8vec4 centre = image.At(viewport.width / 2, viewport.height / 2);
    EXPECT_GT(centre.x, 100);
    // The base colour has nine times as much red as green or blue. Asking for three times leaves
    // room for what the lighting adds.
    EXPECT_GT(centre.x, 3 * centre.y);
    EXPECT_GT(centre.x, 3 * centre.z);
    // Rows from the top of the image: the top colour up there, the bottom one at the bottom, half way
    // between.
    EXPECT_TRUE(test::Near(image.At(viewport.width / 2, 0), kTop, 2));
    EXPECT_TRUE(test::Near(image.At(5, viewport.height - 1), kBottom, 2));
    // Half way between the two colours is (0.575, 0.625, 0.75). Column 5 is near the left edge,
    // clear of the box.
    EXPECT_TRUE(test::Near(image.At(5, viewport.height / 2), (kTop + kBottom) * 0.5f, 2));
    // Twelve triangles for the box's six faces and one for the sky.
    EXPECT_EQ(renderer->Stats().triangles, 12u + 1u);
}

// Uniforms live in the program, so a property one material sets must not carry over to the next.
TEST_F(RenderGlScene, PropertiesOfOneMaterialDoNotLeakIntoTheNext) {
    GpuMesh box(BoxMesh());
    Material glowing("lit"), plain("lit");
    // Both boxes have a black base, so emission is what tells them apart: if it carried over, the
    // plain box would turn white.
    glowing.SetColor("_BaseColor", {0, 0, 0, 1});
    glowing.SetColor("_EmissionColor", {1, 1, 1, 1});
    plain.SetColor("_BaseColor", {0, 0, 0, 1});
    MeshDraw draws[] = {
        {&box, &glowing,
         glm::translate(glm::mat4(1), {-0.8f, 0, 0}) * glm::scale(glm::mat4(1), glm::vec3(0.6f))},
        {&box, &plain,
         glm::translate(glm::mat4(1), {0.8f, 0, 0}) * glm::scale(glm::mat4(1), glm::vec3(0.6f))}};
    // Blue matches neither box, so a probe that misses its box fails instead of passing by chance.
    renderer->BeginFrame(viewport, {0, 0, 1, 1});
    renderer->DrawMeshes(draws, camera, light);
    renderer->EndFrame();
    Bitmap image = ReadFramebuffer(viewport);
    glm::mat4 toScreen = camera.projection * camera.view;
    // Projects a world point to its pixel: the divide by w gives -1 to 1 on each axis, which is
    // then scaled to the image. y is flipped because rows count from the top, so ndc.y = 1 lands
    // on row 0 and ndc.y = 0 on the middle row.
    auto pixel = [&](glm::vec3 world) {
        glm::vec4 clip = toScreen * glm::vec4(world, 1);
        glm::vec2 ndc = glm::vec2(clip) / clip.w;
        return image.At(int((ndc.x * 0.5f + 0.5f) * float(viewport.width)),
                        int((0.5f - ndc.y * 0.5f) * float(viewport.height)));
    };
    // The boxes are scaled to 0.6, so their front faces lie at z = 0.3.
    EXPECT_TRUE(test::Near(pixel({-0.8f, 0, 0.3f}), {1, 1, 1, 1}, 1));
    EXPECT_TRUE(test::Near(pixel({0.8f, 0, 0.3f}), {0, 0, 0, 1}, 1));
}

// Opaque first whatever the order given, then blended draws over them without hiding what is behind.
TEST_F(RenderGlScene, TransparentDrawsBlendOverOpaqueOnes) {
    GpuMesh plane(PlaneMesh());
    Material glass("unlit"), wall("unlit");
    glass.SetTransparent(true);
    glass.SetColor("_BaseColor", {1, 0, 0, 1});
    glass.SetFloat("_Opacity", 0.5f);
    wall.SetColor("_BaseColor", {0, 0, 1, 1});
    // Planes face +Y: turn them to face the camera (+Z); the glass is nearer.
    glm::mat4 face = glm::rotate(glm::mat4(1), glm::radians(90.0f), glm::vec3(1, 0, 0));
    // The glass is listed first although it has to be drawn last. Drawn in list order it would
    // blend with the black background instead of the wall.
    MeshDraw draws[] = {{&plane, &glass, glm::translate(glm::mat4(1), {0, 0, 1}) * face},
                        {&plane, &wall, glm::scale(glm::mat4(1), glm::vec3(3)) * face}};
    renderer->BeginFrame(viewport, {0, 0, 0, 1});
    renderer->DrawMeshes(draws, camera, light);
    renderer->EndFrame();
    Bitmap image = ReadFramebuffer(viewport);
    // Half of red over blue: 0.5 * (1, 0, 0) + 0.5 * (0, 0, 1) = (0.5, 0, 0.5).
    EXPECT_TRUE(test::Near(image.At(viewport.width / 2, viewport.height / 2), {0.5f, 0, 0.5f, 1}, 2));
}

// The picture a person checks by eye: every primitive and shader, and a UI layer with text and the gem.
TEST_F(RenderGlScene, ScreenshotFileMatchesTheFramebuffer) {
    GpuMesh box(BoxMesh()), sphere(SphereMesh()), capsule(CapsuleMesh()), cylinder(CylinderMesh()),
        ground(PlaneMesh());
    Material red("lit"), grey("lit"), fluid("fluid"), gold("lit");
    red.SetColor("_BaseColor", {0.9f, 0.15f, 0.1f, 1});
    grey.SetColor("_BaseColor", {0.55f, 0.6f, 0.65f, 1});
    gold.SetColor("_BaseColor", {0.95f, 0.75f, 0.2f, 1});
    gold.SetFloat("_Smoothness", 0.6f);
    fluid.SetColor("_BaseColor", {0.2f, 0.5f, 0.95f, 1});
    fluid.SetColor("_RimColor", {0.8f, 0.95f, 1, 1});
    fluid.SetFloat("_RimMin", 0.4f);
    fluid.SetFloat("_RimMax", 0.9f);
    // Replaces the view from SetUp for this test alone, since gtest builds a new fixture object
    // for each test.
    camera.view = glm::lookAt(glm::vec3(0, 3, 10), glm::vec3(0, 0.3f, 0), glm::vec3(0, 1, 0));
    MeshDraw draws[] = {
        {&ground, &grey, glm::scale(glm::mat4(1), glm::vec3(6, 1, 12))},
        {&box, &red, Turned({-1.2f, 0.5f, 0.5f})},
        {&sphere, &fluid,
         glm::translate(glm::mat4(1), {1.1f, 0.6f, 0.8f}) * glm::scale(glm::mat4(1), glm::vec3(1.2f))},
        {&capsule, &gold, glm::translate(glm::mat4(1), {0.3f, 1, -1.5f})},
        {&cylinder, &red,
         glm::translate(glm::mat4(1), {-1.5f, 0.6f, -2}) *
             glm::scale(glm::mat4(1), glm::vec3(0.8f, 0.6f, 0.8f))},
    };
    std::string error;
    auto font = Font::FromFile(Font::DefaultPath(), &error);
    ASSERT_TRUE(font) << error;
    // Icon(0) in the text below refers to entry 0 of this list, and the last quad draws the same
    // sprite directly.
    std::vector<Sprite> sprites{{Texture::FromImage(MakeGemImage(64))}};

    renderer->BeginFrame(viewport);
    renderer->DrawSky(sky);
    renderer->DrawMeshes(draws, camera, light);
    // The panel comes before the text that lies on it, so it darkens the scene and not the
    // letters. At 0.35 opacity, black leaves 65% of what is behind. The rectangle spans y from 820
    // to 940.
    renderer->DrawQuad({{20, 820, 500, 120}, {0, 0, 0, 1}, {}, 0.35f});
    renderer->DrawText(*font, {{TextRun::Text("Level 1")}}, 56, {20, 820, 500, 120}, TextAlign::Centre,
                       {1, 1, 1, 1});
    renderer->DrawText(*font, {{TextRun::Text("1 250 "), TextRun::Icon(0)}}, 36, {20, 760, 500, 50},
                       TextAlign::Right, {1, 0.95f, 0.6f, 1}, 1, sprites);
    renderer->DrawQuad({{170, 80, 200, 70}, {0.15f, 0.75f, 0.35f, 1}});
    renderer->DrawText(*font, {{TextRun::Text("Tap to play")}}, 30, {170, 80, 200, 70}, TextAlign::Centre,
                       {1, 1, 1, 1});
    renderer->DrawQuad({{20, 20, 64, 64}, {1, 1, 1, 1}, sprites[0]});
    renderer->EndFrame();

    const std::string path = OOBLECK_RENDER_OUTPUT "/render_scene.png";
    ASSERT_TRUE(SaveScreenshot(path, viewport, &error)) << error;
    Bitmap drawn = ReadFramebuffer(viewport);
    Bitmap saved = LoadPng(path, &error);
    ASSERT_FALSE(saved.Empty()) << error;
    // PNG is lossless, so the bytes must be equal with no tolerance.
    EXPECT_EQ(saved.rgba, drawn.rgba);
    // The comparison above would also pass if both images were upside down, so one pixel is
    // checked against the sky's top colour. Column 5 lies left of the UI, which starts at x = 20.
    EXPECT_TRUE(test::Near(saved.At(5, 0), kTop, 2)) << "the file's first row must be the top of the screen";
}

}  // namespace
}  // namespace oob
