/*
 * Runs the fluid surface kernel frame after frame on a 16 x 41 grid and checks how the surface
 * dents, eases, settles and stays finite. FluidRun keeps the points between steps, so each frame
 * starts from the result of the one before, and a fresh run starts flat. The CPU tests need no
 * window; the backend tests open an offscreen GL context, compare GL with the CPU point by point,
 * and check that a read-back does not wait for unrelated drawing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <memory>
#include <string>
#include <vector>

#include "SlowDraw.h"
#include "platform/compute/ComputeDevice.h"
#include "platform/window/Window.h"

namespace oob {
namespace {

constexpr int kColumns = 16;
constexpr int kRows = 41;  // a 4 x 10 pool
constexpr float kFrame = 1.0f / 60.0f;

// Builds the rest shape: x and z run from -0.5 to 0.5 with both ends included, and y is 0.5.
// Columns are the outer loop, so point (i, j) lies at index i * kRows + j. The kernel gets kRows
// as RowCount and the index arithmetic in the tests relies on the same layout.
std::vector<glm::vec3> FlatGrid() {
    std::vector<glm::vec3> points;
    for (int i = 0; i < kColumns; ++i)
        for (int j = 0; j < kRows; ++j)
            points.emplace_back(-0.5f + float(i) / float(kColumns - 1), 0.5f,
                                -0.5f + float(j) / float(kRows - 1));
    return points;
}

// The tests fill this by position and leave out trailing fields, so the order of the fields and
// their defaults are part of how it is used.
struct Frame {
    glm::vec3 contact{0, 0.5f, 0};  // surface-local
    float deltaTime = kFrame;
    float waveScale = 1;
    glm::vec3 scale{4, 1, 10};
};

// One frame as the fluid surface runs it: fill, set the six values, dispatch whole groups, read back.
class FluidRun {
public:
    explicit FluidRun(ComputeDevice& device) : _device(device) {
        std::string error;
        program = device.LoadProgram("fluid", &error);
        // A constructor cannot use ASSERT, which returns from the function, so a failed load
        // leaves program null. Step would then dereference null, which is why the backend tests
        // assert on program before stepping.
        EXPECT_NE(program, nullptr) << error;
        _buffer = device.CreateBuffer(points.size());
    }

    // Advances the surface by one frame. The points are uploaded and read back into the same
    // vector, which makes the height of this frame the starting height of the next.
    void Step(const Frame& f) {
        const int kernel = program->FindKernel("Calculate");
        _buffer->SetData(points);
        program->SetBuffer(kernel, "Verticles", *_buffer);
        program->SetInt("RowCount", kRows);
        program->SetVector("ContactPoint", glm::vec4(f.contact, 0));
        program->SetVector("Scale", glm::vec4(f.scale, 0));
        program->SetFloat("DeltaTime", f.deltaTime);
        program->SetFloat("WaveScale", f.waveScale);
        // The contact height scaled to the box and negated: a contact at y 0.4 in a box of height
        // 1 gives -0.4.
        program->SetFloat("DeltaHeight", -f.scale.y * (f.contact.y));
        // The division drops a remainder, so the group size has to divide 656 for the last points
        // to be processed.
        EXPECT_TRUE(program->Dispatch(kernel, unsigned(points.size()) / program->ThreadGroupSize(kernel).x));
        _buffer->GetData(points);
    }

    // A landing that sinks in a little and slides along most of the pool over two seconds.
    void MovingContact(int frames) {
        for (int f = 0; f < frames; ++f) {
            // t stops just short of 1. With 120 frames the last t is 0.992, so the contact ends
            // near y 0.20 and z 0.39. Fewer frames cover the same path in larger steps: 60 frames
            // take one second.
            const float t = float(f) / float(frames);
            Step({glm::vec3(0.1f * std::sin(6 * t), 0.5f - 0.3f * t, -0.4f + 0.8f * t)});
        }
    }

    // Measures the distance from the flat rest shape, not the change since the last step.
    float LargestMove() const {
        float largest = 0;
        const auto flat = FlatGrid();
        for (std::size_t i = 0; i < points.size(); ++i)
            largest = std::max(largest, glm::length(points[i] - flat[i]));
        return largest;
    }

    std::vector<glm::vec3> points = FlatGrid();
    ComputeProgram* program = nullptr;

private:
    // Held by reference, so the device must outlive the run.
    ComputeDevice& _device;
    std::unique_ptr<ComputeBuffer> _buffer;
};

class FluidKernelCpu : public ::testing::Test {
protected:
    ComputeDevice device{ComputeBackend::Cpu, OOBLECK_SOURCE_CONTENT "/compute"};
};

TEST_F(FluidKernelCpu, MovingContactDentsTheSurfaceWithARaisedRim) {
    FluidRun run(device);
    run.MovingContact(120);
    EXPECT_GT(run.LargestMove(), 0.05f);
    // Under the contact the goo is pushed down; some way off it is raised above the rest level.
    float lowest = 1, highest = 0;
    // The starting values of 1 and 0 lie on the far sides of the rest height 0.5, so the first
    // point replaces both.
    for (const glm::vec3& p : run.points) {
        lowest = std::min(lowest, p.y);
        highest = std::max(highest, p.y);
    }
    EXPECT_LT(lowest, 0.5f - 0.1f);
    EXPECT_GT(highest, 0.5f + 0.01f);
    // Nothing but the height changes.
    const auto flat = FlatGrid();
    for (std::size_t i = 0; i < flat.size(); ++i) {
        // Exact comparison is meant: x and z have to pass through the kernel untouched, not merely
        // stay close.
        EXPECT_EQ(run.points[i].x, flat[i].x);
        EXPECT_EQ(run.points[i].z, flat[i].z);
    }
}

TEST_F(FluidKernelCpu, EasesTowardItsShapeOverTheFrameTime) {
    // A longer frame moves the goo further toward the dent.
    float previous = 0.5f;
    for (float dt : {0.001f, 0.01f, kFrame, 0.05f, 0.1f}) {
        // A new run for each frame time gives them all the same flat start, so the centre heights
        // can be compared.
        FluidRun run(device);
        run.Step({glm::vec3(0, 0.5f, 0), dt});
        // Index 8 * 41 + 20 = 348 is the point at x 0.033 and z 0, right beside the contact at the
        // origin.
        const float centre = run.points[std::size_t(kColumns / 2 * kRows + kRows / 2)].y;
        EXPECT_LT(centre, previous) << dt;
        previous = centre;
    }
    FluidRun still(device);
    still.Step({glm::vec3(0, 0.5f, 0), 0.0f});
    EXPECT_EQ(still.points, FlatGrid()) << "no time, no motion";
}

TEST_F(FluidKernelCpu, SettlesFlatAsTheWaveScaleFalls) {
    FluidRun run(device);
    run.MovingContact(120);
    // The contact now rests in one place while the wave scale falls from 1 to 1/600 over ten
    // seconds.
    for (int f = 0; f < 600; ++f) run.Step({glm::vec3(0, 0.5f, 0.4f), kFrame, 1.0f - float(f) / 600.0f});
    // The scale stays just above zero here because at exactly zero the surface freezes in its
    // present shape and would not finish settling.
    for (int f = 0; f < 120; ++f) run.Step({glm::vec3(0, 0.5f, 0.4f), kFrame, 1e-6f});
    for (const glm::vec3& p : run.points) EXPECT_NEAR(p.y, 0.5f, 1e-4f);
}

TEST_F(FluidKernelCpu, WaveScaleZeroChangesNothingAtAll) {
    FluidRun run(device);
    run.MovingContact(60);
    const auto before = run.points;
    // The contact moves to a new place and sinks deep, so any leftover influence at scale zero
    // would show in the exact comparison below.
    for (int f = 0; f < 30; ++f) run.Step({glm::vec3(0.2f, 0.1f, -0.1f), kFrame, 0.0f});
    EXPECT_EQ(run.points, before);
}

TEST_F(FluidKernelCpu, CornersNeverMoveAndEveryValueStaysFinite) {
    // Frame times over the whole allowed range, contacts inside, at the edge, outside and far below the
    // box, flat and narrow boxes.
    const float times[] = {0.0f, 1e-6f, kFrame, 0.1f};
    const Frame frames[] = {
        {glm::vec3(-0.5f, 0.5f, -0.5f)},
        {glm::vec3(0.5f, 0.5f, 0.5f)},
        {glm::vec3(0, -0.5f, 0)},
        {glm::vec3(3, 40, -7)},
        {glm::vec3(0, 0.5f, 0), kFrame, 1, glm::vec3(4, 0.01f, 10)},
        {glm::vec3(0, 0.5f, 0), kFrame, 1, glm::vec3(0.5f, 3, 30)},
        {glm::vec3(0, 0.5f, 0), kFrame, 3, glm::vec3(4, 1, 10)},
    };
    const auto flat = FlatGrid();
    // The indices are 0, 40, 615 and 655: the first and last row of the first and last column.
    const std::size_t corners[] = {0, kRows - 1, (kColumns - 1) * kRows, kColumns * kRows - 1};
    for (const Frame& base : frames) {
        for (float dt : times) {
            FluidRun run(device);
            Frame frame = base;
            frame.deltaTime = dt;
            // Repeating the same frame 200 times lets a value that grows a little per step become
            // visible.
            for (int f = 0; f < 200; ++f) run.Step(frame);
            for (std::size_t c : corners) EXPECT_EQ(run.points[c], flat[c]) << "corner " << c << " dt " << dt;
            // ASSERT stops at the first bad value; otherwise one diverging run could report
            // hundreds of points.
            for (const glm::vec3& p : run.points) ASSERT_TRUE(std::isfinite(p.y)) << "dt " << dt;
        }
    }
}

// GL and CPU from the same start, frame by frame: the surface must move on both, GL must really have
// dispatched, and the two must agree at every point.
TEST(FluidKernelBackends, GlAndCpuAgreeOverAMovingContact) {
    WindowOptions options;
    options.offscreen = true;
    options.vsync = false;
    options.size = {64, 64};
    std::string error;
    auto window = Window::Create(options, &error);
    ASSERT_TRUE(window) << error;
    ASSERT_TRUE(window->ContextVersion().AtLeast(4, 3))
        << "GL compute needs 4.3; the context is " << window->ContextVersion().major << "."
        << window->ContextVersion().minor;
    {
        // The inner block ends before the window is destroyed, so the GL objects are released
        // while their context still exists.
        ComputeDevice gl(ComputeBackend::Gl, OOBLECK_SOURCE_CONTENT "/compute");
        ComputeDevice cpu(ComputeBackend::Cpu, OOBLECK_SOURCE_CONTENT "/compute");
        FluidRun onGl(gl), onCpu(cpu);
        ASSERT_NE(onGl.program, nullptr);
        ASSERT_NE(onCpu.program, nullptr);
        EXPECT_EQ(onGl.program->ThreadGroupSize(0), onCpu.program->ThreadGroupSize(0));
        onGl.MovingContact(120);
        onCpu.MovingContact(120);
        // One dispatch per frame shows that the work really went through GL and that no frame was
        // dropped.
        EXPECT_EQ(onGl.program->DispatchCount(), 120u);
        EXPECT_GT(onGl.LargestMove(), 0.05f);
        EXPECT_GT(onCpu.LargestMove(), 0.05f);
        float worst = 0;
        // Each backend has fed its own output back 120 times, so this bound covers the accumulated
        // difference and not just that of one step.
        for (std::size_t i = 0; i < onCpu.points.size(); ++i)
            worst = std::max(worst, glm::length(onGl.points[i] - onCpu.points[i]));
        EXPECT_LE(worst, 1e-5f);
    }
}

// The surface's kernel runs in the game update while the previous frame is still being rasterised; its
// read-back must wait for the kernel only. A GPU's driver needs a barrier that may wait for more.
TEST(FluidKernelBackends, GlReadBackOnTheSoftwareRendererDoesNotWaitForDrawingInFlight) {
    WindowOptions options;
    options.offscreen = true;
    options.vsync = false;
    std::string error;
    auto window = Window::Create(options, &error);
    ASSERT_TRUE(window) << error;
    ASSERT_TRUE(window->ContextVersion().AtLeast(4, 3));
    // Where the barrier is needed it may also wait for the drawing, so the timing check below
    // would prove nothing.
    if (ComputeDevice::ReadBackNeedsBarrier(window->Renderer()))
        GTEST_SKIP() << window->Renderer() << " needs a barrier before the read-back";
    {
        ComputeDevice gl(ComputeBackend::Gl, OOBLECK_SOURCE_CONTENT "/compute");
        ComputeDevice cpu(ComputeBackend::Cpu, OOBLECK_SOURCE_CONTENT "/compute");
        FluidRun onGl(gl), onCpu(cpu);
        ASSERT_NE(onGl.program, nullptr);
        test::SlowDraw slow(400);
        ASSERT_TRUE(slow.Ok());
        slow.Submit();
        // The fence is placed after the slow drawing and before the kernel, so it signals once the
        // drawing is done. The flush hands both to the driver; otherwise the fence could stay
        // unsignalled merely because nothing was submitted.
        const GLsync drawn = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        glFlush();
        const Frame landing{glm::vec3(0, 0.4f, 0)};
        onGl.Step(landing);
        // Step returns after its read-back. If that had waited for the drawing, the fence would
        // already have signalled.
        EXPECT_FALSE(test::DoneSoFar(drawn)) << "the read-back waited for the drawing";
        onCpu.Step(landing);
        // Makes sure that the landing moves the surface, since two untouched grids would agree as
        // well.
        EXPECT_GT(onCpu.LargestMove(), 0.0f);
        for (std::size_t i = 0; i < onCpu.points.size(); ++i)
            ASSERT_LE(glm::length(onGl.points[i] - onCpu.points[i]), 1e-5f) << "point " << i;
        // Waits for the drawing to finish before cleanup, for at most 60 seconds, given in
        // nanoseconds.
        glClientWaitSync(drawn, GL_SYNC_FLUSH_COMMANDS_BIT, GLuint64(60) * 1'000'000'000);
        glDeleteSync(drawn);
    }
}

TEST(FluidKernelBackends, GlNamesTheFileOfAKernelThatDoesNotCompile) {
    WindowOptions options;
    options.offscreen = true;
    options.vsync = false;
    options.size = {64, 64};
    std::string error;
    auto window = Window::Create(options, &error);
    ASSERT_TRUE(window) << error;
    ASSERT_TRUE(window->ContextVersion().AtLeast(4, 3));
    ComputeDevice gl(ComputeBackend::Gl, OOBLECK_TEST_FIXTURES "/compute");
    // The fixture folder holds its own file named fluid, so the name is the usual one but the
    // source is the broken one.
    EXPECT_EQ(gl.LoadProgram("fluid", &error), nullptr);
    EXPECT_NE(error.find("compute/fluid.comp: does not compile"), std::string::npos) << error;
}

}  // namespace
}  // namespace oob
