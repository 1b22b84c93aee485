#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <algorithm>
#include <memory>
#include <vector>

#include "GlFixture.h"
#include "platform/render/Primitives.h"

namespace oob {
namespace {

// Draws that share a mesh and a material go out together; each must still land, and be lit, where its
// own model matrix puts it, and what the camera or the sun's map cannot see is not drawn at all.
class RenderGlBatch : public test::GlFixture {
protected:
    void SetUp() override {
        GlFixture::SetUp();
        if (HasFatalFailure()) return;
        const float aspect = float(viewport.width) / float(viewport.height);
        camera.view = glm::lookAt(glm::vec3(0, 0, 8), glm::vec3(0), glm::vec3(0, 1, 0));
        camera.projection = glm::perspective(glm::radians(45.0f), aspect, 0.1f, 100.0f);
        light.direction = {-0.4f, -1.0f, -0.6f};
        light.ambient = glm::vec3(0.25f);
        red.SetColor("_BaseColor", {0.9f, 0.1f, 0.1f, 1});
        green.SetColor("_BaseColor", {0.1f, 0.8f, 0.2f, 1});
        mesh = std::make_unique<GpuMesh>(BoxMesh());
        box = mesh.get();
    }

    void TearDown() override {
        mesh.reset();  // before the context goes
        GlFixture::TearDown();
    }

    Bitmap Draw(std::span<const MeshDraw> draws, const Lighting& lighting) {
        renderer->BeginFrame(viewport, {0, 0, 0, 1});
        renderer->DrawMeshes(draws, camera, lighting);
        renderer->EndFrame();
        return ReadFramebuffer(viewport);
    }

    glm::u8vec4 Pixel(const Bitmap& image, glm::vec3 world) const {
        const glm::vec4 clip = camera.projection * camera.view * glm::vec4(world, 1);
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        return image.At(int((ndc.x * 0.5f + 0.5f) * float(viewport.width)),
                        int((0.5f - ndc.y * 0.5f) * float(viewport.height)));
    }

    // Turned and squashed unevenly, so that a wrong normal matrix shows in the shading.
    static glm::mat4 Placed(glm::vec3 at, float turn) {
        glm::mat4 m = glm::translate(glm::mat4(1), at);
        m = glm::rotate(m, glm::radians(turn), glm::vec3(0.3f, 1, 0.2f));
        return glm::scale(m, glm::vec3(0.5f, 0.8f, 0.3f));
    }

    std::unique_ptr<GpuMesh> mesh;
    const GpuMesh* box = nullptr;
    Material red{"lit"}, green{"lit"};
    ViewProjection camera;
    Lighting light;
};

TEST_F(RenderGlBatch, EachCopyLooksAsItDoesDrawnAlone) {
    const glm::vec3 spots[] = {{-1.2f, 1.5f, 0}, {0, 1.5f, 0}, {1.2f, 1.5f, 0}, {-0.8f, -1, 0}, {0.8f, -1, -1}};
    std::vector<MeshDraw> together;
    for (int i = 0; i < 5; ++i) together.push_back({box, i == 3 ? &green : &red, Placed(spots[i], 25.0f * float(i))});
    const Bitmap all = Draw(together, light);
    // One call for the four red boxes, one for the green one.
    EXPECT_EQ(renderer->Stats().drawCalls, 2);
    EXPECT_EQ(renderer->Stats().triangles, 5u * 12u);
    for (int i = 0; i < 5; ++i) {
        const Bitmap alone = Draw(std::span(&together[std::size_t(i)], 1), light);
        const glm::u8vec4 want = Pixel(alone, spots[i]);
        EXPECT_TRUE(test::Near(Pixel(all, spots[i]), glm::vec4(want) / 255.0f, 1)) << "box " << i;
        const int mine = i == 3 ? want.y : want.x, other = i == 3 ? want.x : want.y;
        EXPECT_GT(mine, std::max(30, 2 * other)) << "box " << i << " is not drawn where it was placed";
    }
}

TEST_F(RenderGlBatch, OnlyWhatTheCameraCanSeeIsDrawn) {
    struct Case {
        const char* where;
        glm::vec3 at;
        bool drawn;
    };
    const Case cases[] = {
        {"in the middle", {0, 0, 0}, true},
        {"behind the camera", {0, 0, 12}, false},
        {"past the far plane", {0, 0, -120}, false},
        {"far off to the left", {-40, 0, 0}, false},
        {"across the left edge", {-1.7f, 0, 0}, true},
    };
    for (const Case& c : cases) {
        const MeshDraw draw{box, &red, glm::translate(glm::mat4(1), c.at)};
        Draw(std::span(&draw, 1), light);
        EXPECT_EQ(renderer->Stats().triangles, c.drawn ? 12u : 0u) << c.where;
    }
}

TEST_F(RenderGlBatch, OnlyCastersInsideTheSunsMapAreDrawnIntoIt) {
    // The map looks straight down on a 4 x 4 square around the origin.
    Lighting sunny = light;
    sunny.direction = {0, -1, 0};
    sunny.shadow = ShadowView{glm::ortho(-2.0f, 2.0f, -2.0f, 2.0f, -10.0f, 10.0f) *
                                  glm::lookAt(glm::vec3(0, 5, 0), glm::vec3(0), glm::vec3(0, 0, -1)),
                              256};
    const MeshDraw draws[] = {
        {box, &red, glm::translate(glm::mat4(1), {0, 0, 0}), {}, true},
        {box, &red, glm::translate(glm::mat4(1), {1.5f, 0, 0}), {}, true},
        {box, &red, glm::translate(glm::mat4(1), {0, 0, -5}), {}, true},  // seen, but beyond the map
        {box, &green, glm::translate(glm::mat4(1), {0, 0, 1}), {}, true},  // same mesh, other material
        {box, &red, glm::translate(glm::mat4(1), {-1, 1, 0}), {}, false},  // casts no shadow
    };
    Draw(draws, sunny);
    // The three casters on the map share one mesh, so one call; the main pass draws two groups.
    EXPECT_EQ(renderer->Stats().shadowDraws, 1);
    EXPECT_EQ(renderer->Stats().drawCalls, 1 + 2);
    EXPECT_EQ(renderer->Stats().triangles, 3u * 12u + 5u * 12u);
}

}  // namespace
}  // namespace oob
