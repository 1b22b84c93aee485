/*
 * Checks that mesh data can change without new GPU buffers as long as its counts stay the same.
 * The first test updates a GpuMesh directly and looks at the pixels. The second goes through
 * MeshHolder and MeshCache, where an edit must be followed by MarkCustomMeshChanged before the
 * cache is asked again.
 */
#include <gtest/gtest.h>

#include "GlFixture.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/render/MeshCache.h"
#include "platform/render/MeshHolder.h"
#include "platform/render/Primitives.h"

namespace oob {
namespace {

class RenderGlDynamicMesh : public test::GlFixture {};

// A flat quad over the left or the right half of clip space, seen straight on.
MeshData HalfQuad(float left) {
    // With left = -1 the quad spans x from -1 to 0, and with left = 0 from 0 to 1.
    MeshData quad;
    for (glm::vec3 p : {glm::vec3(left, -1, 0), glm::vec3(left + 1, -1, 0), glm::vec3(left + 1, 1, 0),
                        glm::vec3(left, 1, 0)})
        quad.AddVertex(p, glm::vec2(0));
    quad.AddTriangle(0, 1, 2);
    quad.AddTriangle(0, 2, 3);
    return quad;
}

TEST_F(RenderGlDynamicMesh, AnUpdateIsDrawnFromTheSameBuffers) {
    GpuMesh mesh(HalfQuad(-1), true);
    Material white("unlit");
    white.SetColor("_BaseColor", glm::vec4(1));
    MeshDraw draw{&mesh, &white, glm::mat4(1)};
    using Halves = std::pair<int, int>;  // red of the left and of the right half
    // Samples at one and three quarters of the width, well away from the edge the two halves
    // share.
    auto halves = [&]() {
        renderer->BeginFrame(viewport, {0, 0, 0, 1});
        renderer->DrawMeshes(std::span(&draw, 1), ViewProjection{}, Lighting{});
        renderer->EndFrame();
        Bitmap image = ReadFramebuffer(viewport);
        return Halves(image.At(viewport.width / 4, viewport.height / 2).x,
                      image.At(3 * viewport.width / 4, viewport.height / 2).x);
    };
    EXPECT_EQ(halves(), Halves(255, 0));
    ASSERT_TRUE(mesh.Update(HalfQuad(0)));
    EXPECT_EQ(halves(), Halves(0, 255));
    EXPECT_GT(mesh.BoundsMin().x, -0.5f) << "bounds follow the update";

    MeshData bigger = HalfQuad(0);
    // No triangle uses the fifth vertex: the indices stay at six, so the vertex count alone must
    // cause the refusal.
    bigger.AddVertex(glm::vec3(0), glm::vec2(0));
    EXPECT_FALSE(mesh.Update(bigger)) << "other counts need new buffers";
}

TEST_F(RenderGlDynamicMesh, CacheRewritesAHolderMeshInPlaceUntilItsCountsChange) {
    Scene scene;
    SceneObject& object = scene.CreateObject("surface");
    auto& holder = object.AddComponent<MeshHolder>();
    holder.SetCustomMesh(HalfQuad(-1));
    MeshCache cache;
    const GpuMesh* first = cache.For(holder);
    ASSERT_NE(first, nullptr);
    for (int frame = 0; frame < 3; ++frame) {
        // Corner 0 rises from -1 to about -0.7 over the three rounds, while corner 1 stays at -1
        // and keeps the lower bound there.
        holder.EditCustomMesh()->positions[0].y += 0.1f;
        holder.MarkCustomMeshChanged();
        EXPECT_EQ(cache.For(holder), first);
    }
    EXPECT_FLOAT_EQ(first->BoundsMin().y, -1.0f) << "the lowest corner is another one";
    holder.SetCustomMesh(BoxMesh());
    const GpuMesh* box = cache.For(holder);
    ASSERT_NE(box, nullptr);
    // The index count is compared and not the address, because a new mesh may be allocated where
    // the old one was.
    EXPECT_EQ(box->IndexCount(), BoxMesh().triangles.size());
}

}  // namespace
}  // namespace oob
