/*
 * Steps a FluidSurface frame by frame in a small scene and checks when its kernel runs, what its
 * points, mesh and material show, and what it leaves behind. A contact point drives the surface:
 * while it has one, frames dispatch the compute kernel, the result lands in _pointsCurrent, and
 * the MeshHolder's custom mesh is rebuilt from that. Removing the contact starts a fade of three
 * seconds, after which the dispatches stop. SurfaceFixture sets up pool, renderer and surface
 * before RunFirstEnabled, and tests add contacts afterwards. The switch for mesh updates is
 * static, shared by surfaces in different scenes, so a test that turns it off must turn it on
 * again.
 */
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include <glm/geometric.hpp>
#include <memory>
#include <span>

#include "oobleck/FluidSurface.h"
#include "oobleck/OobleckSimulation.h"
#include "platform/compute/ComputeDevice.h"
#include "platform/core/Scene.h"
#include "platform/render/MeshHolder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/window/Window.h"

namespace oob {
namespace {

// Tests count time in these frames: 60 are a second, and the three-second fade is 180.
constexpr double kFrame = 1.0 / 60.0;
const glm::vec4 kGoo{0.8f, 0.6f, 0.2f, 1};

// A 4 x 10 pool with its surface as first child, as a level builds it, and the kernels on the CPU.
struct SurfaceFixture {
    Scene scene;
    std::shared_ptr<Material> asset = std::make_shared<Material>("fluid", "oobleck");
    OobleckSimulation* pool = nullptr;
    FluidSurface* surface = nullptr;
    MeshHolder* holder = nullptr;
    MeshRenderer* renderer = nullptr;

    // Order matters. The compute device is registered, and the material and kernel file are
    // assigned, before RunFirstEnabled, because the surface takes its material copy and builds its
    // mesh then. The pool is 1 high and centred at y = -0.5, so its top lies at y = 0.
    explicit SurfaceFixture(glm::vec3 poolScale = {4, 1, 10}, ComputeBackend backend = ComputeBackend::Cpu) {
        scene.AddService(std::make_unique<ComputeDevice>(backend, OOBLECK_SOURCE_CONTENT "/compute"));
        asset->SetColor("_BaseColor", kGoo);
        auto& poolObject = scene.CreateObject("Pool");
        poolObject.SetLocalPosition({0, -0.5f, 20});
        poolObject.SetLocalScale(poolScale);
        pool = &poolObject.AddComponent<OobleckSimulation>();
        auto& fluid = scene.CreateObject("Fluid", &poolObject);
        holder = &fluid.AddComponent<MeshHolder>();
        renderer = &fluid.AddComponent<MeshRenderer>();
        renderer->SetSharedMaterial(asset);
        surface = &fluid.AddComponent<FluidSurface>();
        surface->_fluidEffect = std::make_shared<ComputeKernelFile>(ComputeKernelFile{"fluid", {}});
        scene.RunFirstEnabled();
    }

    // A contact point where a landing body would make it: on the top, this far along the pool.
    SceneObject& Contact(float along) {
        auto& point = scene.CreateObject("Contact");
        // World units: 0.1 under the top and along the pool's z from its centre. A pool 10 long
        // reaches from -5 to 5.
        point.SetWorldPosition(surface->Top() + glm::vec3(0, -0.1f, along));
        return point;
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) scene.Frame(kFrame);
    }

    float LargestRise() const {
        float largest = 0;
        // Distance from the flat height 0.5 in the pool's unit box, up or down, so a dent counts
        // as well as a crest.
        for (const glm::vec3& p : surface->_pointsCurrent) largest = std::max(largest, std::abs(p.y - 0.5f));
        return largest;
    }
};

TEST(FluidSurface, FirstEnabledBuildsAFlatBoxAndTakesItsOwnMaterial) {
    SurfaceFixture f;
    EXPECT_EQ(f.surface->_pointCount, glm::ivec2(16, 41));
    EXPECT_EQ(f.surface->BufferSize(), 656);
    ASSERT_NE(f.holder->ShownMesh(), nullptr);
    // The mesh carries four vertices beyond the 656 grid points, so code comparing it with the
    // points must stay within the first 656.
    EXPECT_EQ(f.holder->ShownMesh()->positions.size(), 656u + 4u);
    for (const glm::vec3& p : f.surface->_pointsCurrent) EXPECT_EQ(p.y, 0.5f);
    ASSERT_NE(f.surface->Material(), nullptr);
    EXPECT_NE(f.surface->Material(), f.asset.get()) << "a copy, so other pools keep their colour";
    EXPECT_EQ(f.renderer->SharedMaterial().get(), f.surface->Material());
    EXPECT_EQ(f.surface->_defaultColor, kGoo);
    EXPECT_EQ(f.surface->_waveScale, 0.0f);
}

// Integer division: 656 points in groups of 64 make 10 groups, which cover 640 points. Fewer
// points than one group, such as 15 in groups of 16, give no dispatch at all.
TEST(FluidSurface, GroupCountIsWholeGroupsOnly) {
    struct Case {
        int points;
        unsigned groupSize, groups;
    } cases[] = {
        {656, 64, 10},  // the last 16 points are not given to the kernel
        {656, 16, 41},  // a group size that divides the 16 columns covers every point
        {48, 16, 3},
        {15, 16, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(FluidSurface::GroupCount(c.points, c.groupSize), c.groups);
}

TEST(FluidSurface, StillWithoutAContactAndDisturbedWithOne) {
    SurfaceFixture f;
    // The revision goes up when the custom mesh is rebuilt, which lets a test see that no rebuild
    // took place even if the points would look the same.
    const auto revision = f.holder->CustomRevision();
    f.Frames(30);
    EXPECT_EQ(f.surface->DispatchCount(), 0u);
    EXPECT_EQ(f.holder->CustomRevision(), revision) << "no contact, no rebuild";

    f.surface->AddContactPoint(f.Contact(0));
    f.Frames(60);
    EXPECT_EQ(f.surface->DispatchCount(), 60u);
    EXPECT_GT(f.LargestRise(), 0.05f);
    // Column 8, row 20 of 41: a point near the middle of the grid, close to a contact at the
    // pool's centre. Columns follow each other, so its index is 8 * 41 + 20 = 348.
    EXPECT_EQ(f.holder->CustomMesh()->positions[8 * 41 + 20], f.surface->_pointsCurrent[8 * 41 + 20])
        << "the mesh shows this frame's points";
    // 210 frames since the contact, 3.5 s, are past the 3 s the wave scale takes to climb.
    f.Frames(150);
    EXPECT_NEAR(f.surface->_waveScale, f.surface->_waveScaleMax, 1e-4f) << "up to its maximum over 3 s";
}

// Two identical landings, one with mesh updates on and one with them off. The points must agree to
// the last bit, because the switch concerns drawing alone.
TEST(FluidSurface, WithMeshUpdatesOffThePointsMoveAlikeAndTheMeshCatchesUpWhenTheyComeBack) {
    const auto disturb = [](SurfaceFixture& f) {
        f.surface->AddContactPoint(f.Contact(0));
        f.Frames(30);
        f.surface->RemoveContactPoint();
        f.Frames(200);  // the fade ends and the point is gone
    };
    SurfaceFixture drawn;
    disturb(drawn);
    SurfaceFixture f;
    const auto revision = f.holder->CustomRevision();
    const glm::vec3 flat = f.holder->ShownMesh()->positions[8 * 41 + 20];
    FluidSurface::SetMeshUpdatesEnabled(false);
    disturb(f);
    // Read into a variable and switched back on before the first check, so a failing check cannot
    // leave the static switch off for later tests.
    const bool wasOff = !FluidSurface::MeshUpdatesEnabled();
    FluidSurface::SetMeshUpdatesEnabled(true);
    EXPECT_TRUE(wasOff);
    EXPECT_EQ(f.surface->DispatchCount(), drawn.surface->DispatchCount());
    // 30 frames of contact and a fade of about 180 give some 210 dispatches.
    EXPECT_GT(f.surface->DispatchCount(), 200u) << "the kernel runs through the fade";
    EXPECT_EQ(f.surface->_pointsCurrent, drawn.surface->_pointsCurrent) << "gameplay sees the same surface";
    EXPECT_FALSE(f.surface->IsDisturbed());
    EXPECT_EQ(f.holder->CustomRevision(), revision) << "nothing uploaded while off";
    EXPECT_EQ(f.holder->ShownMesh()->positions[8 * 41 + 20], flat);
    // Shows that this point really moved. Had it come to rest at its flat place, the check that
    // the mesh still shows the flat position would prove nothing.
    ASSERT_NE(f.surface->_pointsCurrent[8 * 41 + 20], flat);

    // One frame with updates on is enough to catch up, though the surface has no contact by now
    // and its kernel no longer runs.
    f.Frames(1);
    EXPECT_EQ(f.holder->CustomRevision(), revision + 1);
    EXPECT_EQ(f.holder->CustomMesh()->positions, drawn.holder->CustomMesh()->positions)
        << "an undisturbed surface still shows where its points came to rest";
    EXPECT_EQ(f.holder->CustomMesh()->normals, drawn.holder->CustomMesh()->normals);
    f.Frames(5);
    EXPECT_EQ(f.holder->CustomRevision(), revision + 1) << "and then stops rebuilding";
}

TEST(FluidSurface, ASolidPoolGivesTheKernelNoWaves) {
    SurfaceFixture f;
    f.pool->_isSolid = true;
    f.surface->AddContactPoint(f.Contact(0));
    f.Frames(90);
    // The surface's own wave scale goes on growing while the pool is solid, and the dispatches go
    // on too. What stays at zero is the movement, so the waves come up soon after the pool turns
    // liquid.
    EXPECT_GT(f.surface->_waveScale, 0.5f);
    EXPECT_EQ(f.surface->DispatchCount(), 90u);
    EXPECT_EQ(f.LargestRise(), 0.0f);
    f.pool->_isSolid = false;
    f.Frames(30);
    EXPECT_GT(f.LargestRise(), 0.05f);
}

TEST(FluidSurface, RemovingTheContactFadesForThreeSecondsThenDropsThePoint) {
    SurfaceFixture f;
    SceneObject& point = f.Contact(1);
    f.surface->AddContactPoint(point);
    f.Frames(60);
    const glm::vec3 where = point.WorldPosition();
    f.surface->RemoveContactPoint();
    EXPECT_EQ(point.Parent(), &f.surface->Object());
    EXPECT_LT(glm::distance(point.WorldPosition(), where), 1e-5f) << "stays where the body left it";
    // A Ref turns false once its object is destroyed, which lets the test watch the point without
    // holding on to it.
    const Ref<SceneObject> watched = &point;
    // Frame 170 of the 180-frame fade: 60 + 170 = 230 dispatches so far. The 20 frames after it
    // carry the count past the end of the fade.
    f.Frames(170);
    EXPECT_TRUE(watched) << "the kernel keeps running through the fade";
    EXPECT_EQ(f.surface->DispatchCount(), 230u);
    f.Frames(20);
    EXPECT_FALSE(watched);
    EXPECT_FALSE(f.surface->IsDisturbed());
    const auto shape = f.surface->_pointsCurrent;
    const auto dispatches = f.surface->DispatchCount();
    f.Frames(30);
    EXPECT_EQ(f.surface->DispatchCount(), dispatches);
    EXPECT_EQ(f.surface->_pointsCurrent, shape) << "keeps its last shape";
}

// The old point belongs to a fade that the second contact cuts short, so destroying it falls to
// AddContactPoint and not to the end of the fade.
TEST(FluidSurface, ANewContactCutsTheFadeAndDestroysTheOldPoint) {
    SurfaceFixture f;
    SceneObject& first = f.Contact(-2);
    f.surface->AddContactPoint(first);
    f.Frames(30);
    f.surface->RemoveContactPoint();
    f.Frames(30);
    const Ref<SceneObject> old = &first;
    SceneObject& second = f.Contact(2);
    f.surface->AddContactPoint(second);
    f.Frames(1);
    EXPECT_FALSE(old) << "its fade never completes, so nothing else would destroy it";
    EXPECT_EQ(f.surface->_contactPoint.Get(), &second);
    // Five seconds, longer than the old fade had left. Had its ending still run, it would have
    // dropped the second contact.
    f.Frames(300);
    EXPECT_TRUE(f.surface->IsDisturbed()) << "the cut fade's completion never runs";
}

TEST(FluidSurface, SolidCrustShowsAtOnceAndANewLandingReplacesTheOldFade) {
    SurfaceFixture f;
    const glm::vec4 crust = FluidSurface::SolidColour(kGoo);
    for (int i = 0; i < 3; ++i) EXPECT_GT(crust[i], kGoo[i]) << "paler than the goo in every channel";
    EXPECT_EQ(crust.w, kGoo.w);
    f.surface->ColorSolidAnimation(2);
    EXPECT_EQ(f.surface->Material()->GetColor("_BaseColor"), crust);
    // One second of the two: the green channel lies between crust and goo, so the colour moves
    // gradually instead of jumping back at the end.
    f.Frames(60);
    const glm::vec4 halfway = f.surface->Material()->GetColor("_BaseColor");
    EXPECT_LT(halfway.y, crust.y);
    EXPECT_GT(halfway.y, kGoo.y);
    // A second landing with a short solid time: when it ends the pool is liquid and must look it, even
    // though the first fade would still be on its way.
    f.surface->ColorSolidAnimation(0.5f);
    EXPECT_EQ(f.surface->Material()->GetColor("_BaseColor"), crust);
    // 40 frames: the short fade is over, the first one (2 s from frame 0) would still be running.
    f.Frames(40);
    const auto liquid = [&f] { return glm::all(glm::epsilonEqual(f.surface->Material()->GetColor("_BaseColor"), kGoo, 1e-6f)); };
    EXPECT_TRUE(liquid());
    // 160 frames since the first landing, past the 120 its own fade would have taken, so a
    // leftover of it would show here.
    f.Frames(60);
    EXPECT_TRUE(liquid());
    EXPECT_EQ(f.asset->GetColor("_BaseColor"), kGoo) << "the shared material never changes";
}

TEST(FluidSurface, DestroyedItGivesBackItsMaterialCopyAndMesh) {
    SurfaceFixture f;
    f.surface->AddContactPoint(f.Contact(0));
    f.Frames(5);
    // A weak pointer, so the test does not keep the copy alive itself. It expires once neither the
    // renderer nor the surface holds it.
    const std::weak_ptr<Material> copy = f.renderer->SharedMaterial();
    f.surface->Object().RemoveComponent(*f.surface);
    f.Frames(1);
    EXPECT_TRUE(copy.expired());
    EXPECT_EQ(f.renderer->SharedMaterial(), f.asset);
    EXPECT_EQ(f.holder->ShownMesh(), nullptr);
}

// A level has many pools and the runner stirs few: the still ones keep one mesh between them.
TEST(FluidSurface, StillPoolsOfOneGridShareTheirMeshUntilOneIsStirred) {
    // Three fixtures, three scenes: the still mesh is shared across scenes by grid size, and the
    // 6-wide pool has a different grid.
    SurfaceFixture a, b, wider({6, 1, 10});
    ASSERT_NE(a.holder->SharedMesh(), nullptr);
    EXPECT_EQ(a.holder->SharedMesh(), b.holder->SharedMesh());
    EXPECT_NE(wider.holder->SharedMesh(), a.holder->SharedMesh()) << "another grid, another mesh";
    // A still pool shows the shared mesh. A custom mesh appears with the first disturbance and is
    // then the one shown, so stirring one pool cannot bend the mesh the others show.
    EXPECT_EQ(a.holder->CustomMesh(), nullptr);

    a.surface->AddContactPoint(a.Contact(0));
    a.Frames(10);
    b.Frames(10);
    ASSERT_NE(a.holder->CustomMesh(), nullptr);
    EXPECT_EQ(a.holder->ShownMesh(), a.holder->CustomMesh());
    EXPECT_EQ(a.holder->CustomMesh()->positions[8 * 41 + 20], a.surface->_pointsCurrent[8 * 41 + 20]);
    EXPECT_EQ(b.holder->CustomMesh(), nullptr) << "the other pool is still";
    for (const glm::vec3& p : std::span(b.holder->ShownMesh()->positions).first(656)) EXPECT_EQ(p.y, 0.5f);
}

// The component through each backend: the same landing gives the same surface.
TEST(FluidSurface, GlAndCpuBackendsMoveTheSurfaceAlike) {
    WindowOptions options;
    options.offscreen = true;
    options.vsync = false;
    options.size = {64, 64};
    std::string error;
    // The GL backend needs a context, here from an offscreen window that outlives both fixtures.
    // Compute shaders came with OpenGL 4.3.
    auto window = Window::Create(options, &error);
    ASSERT_TRUE(window) << error;
    ASSERT_TRUE(window->ContextVersion().AtLeast(4, 3));
    std::vector<glm::vec3> points[2];
    for (ComputeBackend backend : {ComputeBackend::Gl, ComputeBackend::Cpu}) {
        SurfaceFixture f({4, 1, 10}, backend);
        SceneObject& point = f.Contact(-3);
        f.surface->AddContactPoint(point);
        for (int frame = 0; frame < 120; ++frame) {
            // In 120 frames the contact slides 6 along the pool, from -3 to 3, and sinks a further
            // 0.24, so both backends work through a moving dent and not just a still one.
            point.SetWorldPosition(point.WorldPosition() + glm::vec3(0, -0.002f, 0.05f));
            f.Frames(1);
        }
        EXPECT_EQ(f.surface->DispatchCount(), 120u);
        EXPECT_GT(f.LargestRise(), 0.05f);
        points[backend == ComputeBackend::Gl ? 0 : 1] = f.surface->_pointsCurrent;
    }
    ASSERT_EQ(points[0].size(), points[1].size());
    // ASSERT stops at the first point that differs, which saves a report for up to 656 of them.
    for (std::size_t i = 0; i < points[0].size(); ++i)
        ASSERT_LE(glm::distance(points[0][i], points[1][i]), 1e-5f) << i;
}

}  // namespace
}  // namespace oob
