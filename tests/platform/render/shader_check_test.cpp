// Shaders compiled without a window: both forms of a drawing shader, compute shaders as 4.30, the
// fault at the file's own line, and the content check reporting them among its other errors.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "platform/content/Content.h"
#include "platform/content/TypeRegistry.h"
#include "platform/render/RenderContent.h"
#include "platform/render/ShaderCheck.h"
#include "platform/render/ShaderProgram.h"

namespace oob {
namespace {

namespace fs = std::filesystem;

// This source must pass in both forms: its version stands on the first line, as GLSL ES demands,
// and the precision line sets the float default that ES fragment shaders lack. The file tests
// below reuse it as their good shader, so a change here reaches them too.
const char* kFragment = R"(#version 330 core
precision highp float;
in vec2 vUv;
out vec4 fragColor;
void main() { fragColor = vec4(vUv, 0.0, 1.0); }
)";

const char* kCompute = R"(#version 430
layout(local_size_x = 8) in;
layout(std430, binding = 0) buffer Heights { float height[]; };
void main() { height[gl_GlobalInvocationID.x] *= 0.5; }
)";

// One source and the fault expected from it. The message is matched as a substring, so a row can
// pin the form that refused the source without fixing the validator's whole wording.
struct Case {
    const char* name;
    const char* stage;
    const char* source;
    int line;             // of the fault; -1: compiles
    const char* message;  // a part of it
};

const Case kCases[] = {
    {"a plain fragment shader", "frag", kFragment, -1, ""},
    // Desktop GLSL allows comments above it; ES 3.00 wants it on the first line.
    {"comments above the version line", "frag",
     "// Flat colour.\n// Straight alpha.\n#version 330 core\nprecision highp float;\nout vec4 c;\nvoid "
     "main() { c = vec4(1.0); }\n",
     3, "GLSL ES 3.00: '#version' : must occur first"},
    {"an unknown name, at its own line", "frag",
     "#version 330 core\nprecision highp float;\nout vec4 c;\n\n\nvoid main() {\n  c = vec4(glow);\n}\n", 7,
     "does not compile as GLSL 3.30: 'glow' : undeclared identifier"},
    {"a vertex shader is compiled as one", "vert",
     "#version 330 core\nlayout(location = 0) in vec3 aPosition;\nvoid main() { gl_Position = gl_FragCoord; "
     "}\n",
     3, "GLSL 3.30"},
    // Desktop GLSL takes these; a phone's ES 3.00 does not.
    {"no default float precision", "frag",
     "#version 330 core\nin vec2 vUv;\nout vec4 c;\nvoid main() { c = vec4(vUv, 0.0, 1.0); }\n", 2,
     "does not compile as GLSL ES 3.00"},
    {"a desktop-only qualifier", "frag",
     "#version 330 core\nprecision highp float;\nnoperspective in vec2 vUv;\nout vec4 c;\nvoid main() { c = "
     "vec4(vUv, 0.0, 1.0); }\n",
     3, "GLSL ES 3.00: 'noperspective'"},
    {"non-square matrices are in both", "frag",
     "#version 330 core\nprecision highp float;\nout vec4 c;\nvoid main() {\n  mat2x3 m = mat2x3(1.0);\n  c "
     "= vec4(m[0], 1.0);\n}\n",
     -1, ""},
    {"an ES version line", "frag", "#version 300 es\nprecision highp float;\nvoid main() {}\n", 1,
     "expected #version 330 core"},
    {"a newer desktop version", "vert", "#version 450\nvoid main() {}\n", 1, "expected #version 330 core"},
    {"no version line", "frag", "precision highp float;\nvoid main() {}\n", 1,
     "begins with #version 330 core"},
    {"a compute kernel", "comp", kCompute, -1, ""},
    {"a compute kernel may say core", "comp",
     "#version 430 core\nlayout(local_size_x = 1) in;\nvoid main() {}\n", -1, ""},
    {"a compute kernel with a fault", "comp",
     "#version 430\nlayout(local_size_x = 8) in;\nlayout(std430, binding = 0) buffer H { float h[]; };\nvoid "
     "main() { h[0] = missing; }\n",
     4, "does not compile as GLSL 4.30: 'missing'"},
    {"a compute kernel of a drawing version", "comp",
     "#version 330 core\nlayout(local_size_x = 1) in;\nvoid main() {}\n", 1, "expected #version 430"},
};

TEST(ShaderCheck, CompilesEachShaderInEveryFormItMustTakeAndPointsAtTheLine) {
    const ShaderCheck check;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const auto fault = check.CheckSource(c.source, c.stage);
        if (c.line < 0) {
            // The streamed text is evaluated only when the expectation fails, which means there is
            // a fault to read, so a passing row does not dereference an empty result.
            EXPECT_FALSE(fault) << fault->line << ": " << fault->message;
            continue;
        }
        // A missing fault ends the whole test here, because the lines below read through it; the
        // remaining rows are then not tried.
        ASSERT_TRUE(fault);
        // A validator that could not be run also comes back as a fault, so this tells a refused
        // source from an absent tool.
        EXPECT_FALSE(fault->toolMissing);
        EXPECT_EQ(fault->line, c.line) << fault->message;
        EXPECT_NE(fault->message.find(c.message), std::string::npos) << fault->message;
    }
}

TEST(ShaderCheck, EveryShaderOfTheGameCompilesBothWays) {
    const ShaderCheck check;
    int checked = 0;
    // The iterator lists the direct entries of the directory and does not descend into
    // subdirectories. It throws if the directory is missing, which fails the test as well.
    for (const auto& entry : fs::directory_iterator(fs::path(OOBLECK_SOURCE_CONTENT) / "shaders")) {
        SCOPED_TRACE(entry.path().string());
        const auto fault = check.Check(entry.path(), "shaders/" + entry.path().filename().string());
        EXPECT_FALSE(fault) << fault->line << ": " << fault->message;
        ++checked;
    }
    // An empty directory would otherwise pass, since the loop would have made no expectation.
    EXPECT_GT(checked, 0) << "no shaders found";
}

// The script sleeps for 30 seconds against a limit of 1. The bound of 10 lies between them: wide
// enough for a slow machine, yet short of what waiting for the script to end would take.
TEST(ShaderCheck, AValidatorThatDoesNotFinishIsStoppedAndTheFileRefused) {
    const fs::path script = fs::temp_directory_path() / ("oob_slow_validator_" + std::to_string(getpid()));
    // The temporary stream closes at the end of the statement, so the script is complete before it
    // is run. Its exec replaces the shell with sleep, which leaves one process to stop and no
    // child behind it.
    std::ofstream(script) << "#!/bin/sh\nexec sleep 30\n";
    // The file is created without the execute bit, and running it directly needs that bit.
    fs::permissions(script, fs::perms::owner_all);
    const ShaderCheck check(script.string(), std::chrono::seconds(1));
    const auto started = std::chrono::steady_clock::now();
    const auto fault = check.CheckSource(kFragment, "frag");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    // Removed before the assertion below, which would return early and leave the script behind.
    fs::remove(script);
    ASSERT_TRUE(fault);
    EXPECT_FALSE(fault->toolMissing);
    EXPECT_NE(fault->message.find("took longer than 1 s"), std::string::npos) << fault->message;
}

TEST(ShaderCheck, AMissingValidatorIsAFaultNotAPass) {
    const ShaderCheck check("/nonexistent/glslangValidator");
    const auto fault = check.CheckSource(kFragment, "frag");
    ASSERT_TRUE(fault);
    EXPECT_TRUE(fault->toolMissing);
    EXPECT_NE(fault->message.find("glslang-tools"), std::string::npos) << fault->message;
}

// A content root of its own with good and bad shaders where the content check looks for them.
class ShaderContentCheck : public ::testing::Test {
protected:
    // The process id keeps parallel test runs apart, and the counter separates the tests within
    // one process. The directory itself is not made here; Write creates it with the first file.
    void SetUp() override {
        static int counter = 0;
        base = fs::temp_directory_path() /
               ("oob_shader_check_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
        RegisterRenderContent(registry);
    }
    // The overload taking an error code reports failure without throwing, so trouble while
    // cleaning up does not fail a test that passed.
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(base, ignored);
    }
    // Creates the missing parent directories first, since opening a stream does not. Binary mode
    // keeps the newlines as given, so the file has exactly as many bytes as the text, which the
    // size tests count on.
    void Write(const std::string& rel, const std::string& text) const {
        const fs::path file = base / "content" / rel;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }

    fs::path base;
    TypeRegistry registry;
};

TEST_F(ShaderContentCheck, CheckAllReportsEachBrokenShaderWithItsFileAndLine) {
    Write("shaders/flat.frag", kFragment);
    Write(
        "shaders/flat.vert",
        "#version 330 core\nlayout(location = 0) in vec3 p;\nvoid main() { gl_Position = vec4(p, 1.0); }\n");
    Write("shaders/broken.frag",
          "#version 330 core\nprecision highp float;\nout vec4 c;\nvoid main() { c = 1; }\n");
    Write("shaders/README.txt", "not a shader: not compiled");
    Write("compute/fluid/surface.comp",
          "#version 430\nlayout(local_size_x = 8) in;\n\nvoid main() { undefinedCall(); }\n");
    Write("compute/fluid/ok.comp", kCompute);
    const auto errors = Content(base / "content", registry).CheckAll();
    // Stops the test on a wrong count, since the lines below index the list.
    ASSERT_EQ(errors.size(), 2u) << FormatErrors(errors);
    EXPECT_EQ(errors[0].file, "content/compute/fluid/surface.comp");
    EXPECT_EQ(errors[0].line, 4);
    EXPECT_NE(errors[0].message.find("GLSL 4.30: 'undefinedCall'"), std::string::npos)
        << errors[0].ToString();
    EXPECT_EQ(errors[1].file, "content/shaders/broken.frag");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // It fixes the printed form as file, line, then message.
    EXPECT_EQ(errors[1].ToString().rfind("content/shaders/broken.frag:4: does not compile as GLSL 3.30: ", 0),
              0u)
        << errors[1].ToString();
}

TEST_F(ShaderContentCheck, ShadersOver16MiBAreRefusedUnread) {
    const std::string head = kFragment;
    // The limit is 16 << 20 = 16777216 bytes. The padding fills up what the head leaves of it and
    // adds one, so the file is a single byte too large. Newlines keep the source valid, which
    // leaves its size as the one thing to refuse.
    Write("shaders/big.frag", head + std::string((16u << 20) - head.size() + 1, '\n'));
    const auto errors = Content(base / "content", registry).CheckAll();
    ASSERT_EQ(errors.size(), 1u) << FormatErrors(errors);
    EXPECT_EQ(errors[0].file, "content/shaders/big.frag");
    EXPECT_NE(errors[0].message.find("larger than 16 MiB"), std::string::npos) << errors[0].ToString();
}

// The renderer reads shader files itself too, and refuses the same size before any GL call.
TEST_F(ShaderContentCheck, TheRendererRefusesShadersOver16MiBToo) {
    const std::string head = kFragment;
    Write("shaders/big.frag", head + std::string((16u << 20) - head.size() + 1, '\n'));
    const std::string big = (base / "content/shaders/big.frag").string();
    std::string error;
    // The same path serves both stages, so the error names this file whichever stage is read
    // first.
    EXPECT_FALSE(ShaderProgram::FromFiles(big, big, &error));
    EXPECT_EQ(error.rfind(big + ": is larger than 16 MiB", 0), 0u) << error;
}

}  // namespace
}  // namespace oob
