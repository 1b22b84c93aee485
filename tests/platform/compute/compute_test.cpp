/*
 * Checks what can be decided about compute shaders without a GPU: how kernel names and group sizes
 * are read from shader text, which backend is chosen, when a read-back needs a barrier, and which
 * programs the CPU backend loads. The parsing and choosing tests call static or free functions
 * with plain values. Only the last two tests create a device, always the CPU one, and load shader
 * files from a folder through it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <glm/geometric.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/compute/ComputeDevice.h"
#include "platform/compute/KernelSource.h"

namespace oob {
namespace {

// Joined by the preprocessor's literal concatenation, so OOBLECK_SOURCE_CONTENT has to be defined
// as a string literal.
constexpr const char* kComputeDir = OOBLECK_SOURCE_CONTENT "/compute";

TEST(KernelSource, ReadsKernelNamesAndGroupSize) {
    std::string error;
    // The layout names no local_size_z, and the axis left out must count as 1. The kernels keep
    // the order of their comment lines.
    KernelSource source = KernelSource::Parse(
        "#version 430\n// kernel: Calculate\n// kernel: Other\nlayout(local_size_x = 32, local_size_y = 2) "
        "in;\n",
        &error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(source.kernels, (std::vector<std::string>{"Calculate", "Other"}));
    EXPECT_EQ(source.groupSize, glm::uvec3(32, 2, 1));
}

// Limits apply to each axis and to their product: 64 by 32 is within range on both axes, yet makes
// 2048 invocations, twice the 1024 allowed. Where a line is at fault, the message gives its
// number, counted from 1.
TEST(KernelSource, RefusesWhatABackendCannotRun) {
    struct Case {
        const char* text;
        const char* fault;
    } cases[] = {
        {"layout(local_size_x = 16) in;\n", "declares no kernel"},
        {"// kernel: Calculate\nvoid main() {}\n", "declares no thread-group size"},
        {"// kernel: Calculate\nlayout(local_size_x = 0) in;\n",
         "line 2: a thread-group size must be 1 to 1024"},
        // A layout line of a buffer is not the group size.
        {"// kernel: Calculate\nlayout(std430, binding = 0) buffer B { float v[]; };\n",
         "no thread-group size"},
        // More digits than any integer holds: once an uncaught out_of_range.
        {"// kernel: Calculate\nlayout(local_size_x = 99999999999999999999999) in;\n",
         "line 2: a thread-group size must be 1 to 1024"},
        {"// kernel: Calculate\nlayout(local_size_z = 65) in;\n", "line 2: a thread-group size must be 1 to 1024 (to 64 along z)"},
        {"// kernel: Calculate\nlayout(local_size_x = 64, local_size_y = 32) in;\n",
         "line 2: a thread group may hold at most 1024 invocations"},
    };
    for (const Case& c : cases) {
        std::string error;
        // The returned source is ignored, since a refusal is reported through the error string.
        KernelSource::Parse(c.text, &error);
        EXPECT_NE(error.find(c.fault), std::string::npos) << c.text << " gave: " << error;
    }
}

// Lines of a few hundred thousand spaces: a regular expression engine that recurses per character
// once overflowed the stack on them.
TEST(KernelSource, ReadsLongLinesWithoutRecursion) {
    // Three such runs make the first line over 900,000 characters long. The run after "Calculate"
    // also shows that trailing spaces do not become part of the name.
    const std::string spaces(300000, ' ');
    std::string error;
    const KernelSource source = KernelSource::Parse(
        "//" + spaces + "kernel:" + spaces + "Calculate" + spaces + "\nlayout(local_size_x =" + spaces + "8) in;\n",
        &error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(source.kernels, std::vector<std::string>{"Calculate"});
    EXPECT_EQ(source.groupSize, glm::uvec3(8, 1, 1));
}

// An empty forced value leaves the choice to the device; an empty chosen value means refusal.
// Forcing Gl without GL 4.3 is refused and does not fall back to the CPU, so a forced backend is
// never swapped silently.
TEST(ComputeChoice, GlWhereComputeExistsUnlessForced) {
    struct Case {
        std::optional<ComputeBackend> forced;
        bool gl43;
        std::optional<ComputeBackend> chosen;
    } cases[] = {
        {std::nullopt, true, ComputeBackend::Gl},
        {std::nullopt, false, ComputeBackend::Cpu},  // GL 3.3, GLES 3.0, headless
        {ComputeBackend::Cpu, true, ComputeBackend::Cpu},
        {ComputeBackend::Gl, true, ComputeBackend::Gl},
        {ComputeBackend::Gl, false, std::nullopt},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(ComputeDevice::Choose(c.forced, c.gl43, &error), c.chosen);
        // The error must be filled exactly when nothing was chosen.
        EXPECT_EQ(error.empty(), c.chosen.has_value()) << error;
    }
    EXPECT_EQ(ParseComputeBackend("gl"), ComputeBackend::Gl);
    EXPECT_EQ(ParseComputeBackend("cpu"), ComputeBackend::Cpu);
    EXPECT_EQ(ParseComputeBackend("GPU"), std::nullopt);
}

// The decision rests on the renderer string alone. Any name that is not known to be finished keeps
// the barrier, because an unneeded one costs only time while a missing one could return stale
// data.
TEST(ComputeReadBack, SkipsTheBarrierOnlyWhereTheDispatchHasFinishedWriting) {
    struct Case {
        const char* renderer;
        bool barrier;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", true},
        {"softpipe", true},  // another software renderer: not measured, so the barrier stays
        {"", true},          // a driver that does not say
    };
    for (const Case& c : cases) EXPECT_EQ(ComputeDevice::ReadBackNeedsBarrier(c.renderer), c.barrier) << c.renderer;
}

TEST(ComputeDeviceCpu, RefusesProgramsItCannotRunNamingTheFile) {
    ComputeDevice device(ComputeBackend::Cpu, OOBLECK_TEST_FIXTURES "/compute");
    std::string error;
    EXPECT_EQ(device.LoadProgram("absent", &error), nullptr);
    EXPECT_NE(error.find("compute/absent.comp: no such file"), std::string::npos) << error;
    // The string still holds the first message here, so the check below looks for text that only
    // the second refusal can produce. A kernel needs a C++ counterpart because the CPU backend
    // does not run the shader text.
    EXPECT_EQ(device.LoadProgram("untwinned", &error), nullptr);
    EXPECT_NE(error.find("untwinned.comp: kernel 'Spread' has no C++ twin"), std::string::npos) << error;
}

TEST(ComputeDeviceCpu, FindsKernelsByNameAndSharesPrograms) {
    ComputeDevice device(ComputeBackend::Cpu, kComputeDir);
    std::string error;
    ComputeProgram* program = device.LoadProgram("fluid", &error);
    ASSERT_NE(program, nullptr) << error;
    // A second load under the same name must return the very same program, not a fresh copy.
    EXPECT_EQ(device.LoadProgram("fluid", &error), program);
    EXPECT_EQ(program->FindKernel("Calculate"), 0);
    // Names are case-sensitive, and an unknown one gives -1, which must not be used as a kernel
    // index.
    EXPECT_EQ(program->FindKernel("calculate"), -1);
    // With a size of 32, floor(16 / 32) would dispatch no group at all; with 12, one group would
    // leave the last 4 points untouched.
    const unsigned size = program->ThreadGroupSize(0).x;
    // The surface dispatches floor(points / size) groups of a 16-wide grid: that must be every point.
    EXPECT_EQ(16u % size, 0u) << size;
}

}  // namespace
}  // namespace oob
