// Pictures of a 4 x 10 pool for a person to judge (fluid_*.png beside the test binary), with checks
// that the waves show in the shading and that a solid pool reads clearly paler, a crust and not a hole.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "../platform/render/GlFixture.h"
#include "oobleck/FluidSurface.h"
#include "oobleck/FluidSurfaceMesh.h"
#include "platform/compute/ComputeDevice.h"
#include "platform/render/MaterialFile.h"
#include "platform/render/Primitives.h"

namespace oob {
namespace {

// The grid a 4 x 10 pool gets: 16 columns across by 41 rows along, 656 points, stored one column
// of 41 after another.
constexpr int X = 16, Y = 41;
const glm::vec3 kPool{4, 1, 10};

// Loads the shipped goo and sky materials, then renders a pool between two stretches of road from
// one fixed camera, so pictures differ by pool shape and material alone.
class FluidLook : public test::GlFixture {
protected:
    void SetUp() override {
        GlFixture::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so without this
        // check the code below would go on without a working GL context.
        if (HasFatalFailure()) return;
        std::string error;
        goo = LoadMaterialFile(OOBLECK_SOURCE_CONTENT "/materials/oobleck.json", error);
        ASSERT_TRUE(goo) << error;
        sky = LoadMaterialFile(OOBLECK_SOURCE_CONTENT "/materials/sky.json", error);
        ASSERT_TRUE(sky) << error;
        ground.SetColor("_BaseColor", {0.56f, 0.62f, 0.72f, 1});
        const float aspect = float(viewport.width) / float(viewport.height);
        // Behind and above the runner, as the game's camera sees a pool ahead.
        camera.view = glm::lookAt(glm::vec3(1.5f, 6.0f, -11.0f), glm::vec3(0, 0, 1.5f), glm::vec3(0, 1, 0));
        camera.projection = glm::perspective(glm::radians(50.0f), aspect, 0.1f, 100.0f);
        light.direction = glm::normalize(glm::vec3(-0.35f, -1.0f, -0.5f));
        light.ambient = glm::vec3(0.35f, 0.38f, 0.45f);
    }

    // The pool's top after a landing at the near end that slid half way along.
    std::vector<glm::vec3> MidWave() {
        // Runs the kernel on the CPU backend, one step at a time, feeding each step's result back
        // in as the next step's input.
        ComputeDevice device(ComputeBackend::Cpu, OOBLECK_SOURCE_CONTENT "/compute");
        std::string error;
        ComputeProgram* program = device.LoadProgram("fluid", &error);
        EXPECT_TRUE(program) << error;
        auto points = FluidSurfaceMesh::StartPoints(X, Y);
        // The function returns a value, so ASSERT_TRUE cannot be used here. A kernel that fails to
        // load is recorded by the EXPECT and the flat points go back.
        if (!program) return points;
        auto buffer = device.CreateBuffer(points.size());
        program->SetBuffer(0, "Verticles", *buffer);
        program->SetInt("RowCount", Y);
        program->SetVector("Scale", glm::vec4(kPool, 0));
        program->SetFloat("WaveScale", 1);
        // The contact is in the pool's unit box, where the top is 0.5. Over the 50 steps it sinks
        // from 0.45 to about 0.25 and slides from -0.3 to about -0.05 along the length.
        for (int f = 0; f < 50; ++f) {
            const float t = float(f) / 50;
            const glm::vec3 contact(0.05f, 0.45f - 0.2f * t, -0.3f + 0.25f * t);
            program->SetVector("ContactPoint", glm::vec4(contact, 0));
            program->SetFloat("DeltaTime", 1.0f / 60);
            program->SetFloat("DeltaHeight", -contact.y * kPool.y);
            buffer->SetData(points);
            // Whole groups only: the integer division drops a remainder, so the group size must
            // divide 656 for the last points to move.
            program->Dispatch(0, unsigned(points.size()) / program->ThreadGroupSize(0).x);
            buffer->GetData(points);
        }
        return points;
    }

    Bitmap Draw(const std::vector<glm::vec3>& points, const Material& material, const char* file) {
        MeshData data;
        FluidSurfaceMesh::Build(data, points, X, Y);
        GpuMesh pool(data, true);
        GpuMesh box(BoxMesh());
        const glm::mat4 poolModel = glm::scale(glm::mat4(1), kPool);
        // The near road is 7 long about -8.5, so it ends at -5 where the pool begins. Its top, 0.4
        // + 0.1, is level with the pool's at 0.5.
        const glm::mat4 road =
            glm::scale(glm::translate(glm::mat4(1), glm::vec3(0, 0.4f, -8.5f)), {4, 0.2f, 7});
        const glm::mat4 roadOn =
            glm::scale(glm::translate(glm::mat4(1), glm::vec3(0, 0.4f, 10.5f)), {4, 0.2f, 11});
        MeshDraw draws[] = {{&pool, &material, poolModel}, {&box, &ground, road}, {&box, &ground, roadOn}};
        renderer->BeginFrame(viewport);
        renderer->DrawSky(*sky);
        renderer->DrawMeshes(draws, camera, light);
        renderer->EndFrame();
        Bitmap image = ReadFramebuffer(viewport);
        std::string error;
        EXPECT_TRUE(WritePng(file, image, &error)) << error;
        return image;
    }

    // Pixels of the pool's top: where it projects, inside the box's outline.
    glm::ivec2 Project(glm::vec3 local) const {
        const glm::vec4 clip = camera.projection * camera.view * glm::vec4(local * kPool, 1);
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        // Image rows count downwards while ndc.y points up, hence the minus: ndc.y = 1 lands on
        // row 0.
        return {int((ndc.x * 0.5f + 0.5f) * float(viewport.width)),
                int((0.5f - ndc.y * 0.5f) * float(viewport.height))};
    }

    static float Luma(glm::u8vec4 c) {
        return 0.299f * float(c.x) + 0.587f * float(c.y) + 0.114f * float(c.z);
    }

    std::shared_ptr<Material> goo, sky;
    Material ground{"lit"};
    ViewProjection camera;
    Lighting light;
};

TEST_F(FluidLook, WavesShowAndASolidPoolIsClearlyPaler) {
    const auto flat = FluidSurfaceMesh::StartPoints(X, Y);
    const auto waved = MidWave();
    Bitmap still = Draw(flat, *goo, "fluid_still.png");
    Bitmap liquid = Draw(waved, *goo, "fluid_liquid.png");
    Material solid = *goo;
    solid.SetColor("_BaseColor", FluidSurface::SolidColour(goo->GetColor("_BaseColor")));
    // Same waved points as the liquid picture, so a difference in brightness comes from the colour
    // and not from the shape.
    Bitmap crust = Draw(waved, solid, "fluid_solid.png");

    // Sample the top face on a grid of points well inside it.
    int changed = 0, samples = 0;
    float liquidLuma = 0, solidLuma = 0;
    for (float u = -0.4f; u <= 0.4f; u += 0.05f)
        for (float v = -0.45f; v <= 0.45f; v += 0.05f) {
            const glm::ivec2 p = Project({u, 0.5f, v});
            // A point outside the picture has no pixel to read. The check on samples below keeps a
            // badly aimed camera from passing with hardly a pixel compared.
            if (p.x < 0 || p.y < 0 || p.x >= viewport.width || p.y >= viewport.height) continue;
            ++samples;
            const glm::u8vec4 a = still.At(p.x, p.y), b = liquid.At(p.x, p.y), c = crust.At(p.x, p.y);
            if (std::abs(Luma(a) - Luma(b)) > 6) ++changed;
            liquidLuma += Luma(b);
            solidLuma += Luma(c);
            // Goo colour: warm, red and green well above blue.
            EXPECT_GT(int(b.x), int(b.z) + 40) << u << ", " << v;
        }
    ASSERT_GT(samples, 100);
    EXPECT_GT(changed, samples / 10) << "the dent and its rim must change the shading";
    // Both sums cover the same pixels, so comparing them compares the mean brightness.
    EXPECT_GT(solidLuma, 1.15f * liquidLuma) << "solid must read clearly paler";
}

}  // namespace
}  // namespace oob
