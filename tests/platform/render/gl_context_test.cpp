/*
 * Checks that an offscreen window gets a GL context on which a renderer can be made and a frame
 * cleared, and that a shader which fails is reported as text naming its file. The context test
 * makes its own window and renderer, while the shader tests take theirs from a fixture and write
 * small sources into a folder of their own. Those files go to ShaderProgram::FromFiles as a pair,
 * or to Renderer::Create as a copy of the built-in set with one broken.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "GlFixture.h"
#include "platform/render/ShaderProgram.h"

namespace oob {
namespace {

// Run twice by CTest: as is (Mesa offers 4.5, so the 4.3 request succeeds) and with Mesa capped at 3.3,
// where the 4.3 request fails and the window must fall back.
TEST(RenderGlContext, GetsTheNewestVersionOfferedAndTheShadersCompileOnIt) {
    const char* cap = std::getenv("MESA_GL_VERSION_OVERRIDE");
    WindowOptions options;
    options.offscreen = true;
    std::string error;
    auto window = Window::Create(options, &error);
    ASSERT_TRUE(window) << error;
    EXPECT_STREQ(window->VideoDriver(), "offscreen");
    EXPECT_EQ(window->DrawableSize(), glm::ivec2(540, 960));

    GlVersion version = window->ContextVersion();
    // Just the exact text "3.3" selects this branch; unset or with another value, the test wants
    // 4.3 or newer.
    if (cap && std::string(cap) == "3.3") {
        EXPECT_EQ(version.major, 3);
        EXPECT_EQ(version.minor, 3);
    } else {
        EXPECT_TRUE(version.AtLeast(4, 3)) << version.major << "." << version.minor;
    }

    auto renderer = Renderer::Create(OOBLECK_SOURCE_CONTENT "/shaders", &error);
    ASSERT_TRUE(renderer) << error;
    Viewport viewport{0, 0, 540, 960};
    renderer->BeginFrame(viewport, {0, 1, 0, 1});
    renderer->EndFrame();
    // The clear colour has only 0 and 1 in it, which bytes hold exactly, so no tolerance is
    // needed.
    EXPECT_TRUE(test::Near(ReadFramebuffer(viewport).At(10, 10), {0, 1, 0, 1}, 0));
    renderer.reset();
}

class RenderGlShader : public test::GlFixture {
protected:
    // One folder per process and test: ctest runs these in parallel, and again on the 3.3 path.
    std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) /
                                ("oob_shaders_" + std::to_string(getpid()) + "_" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());

    // Makes the folder on each call, so it works straight after a remove_all. The temporary stream
    // closes at the end of its statement, so the text is on disk before a shader is loaded, and a
    // file of the same name is replaced.
    void Write(const std::string& name, const std::string& text) {
        std::filesystem::create_directories(dir);
        std::ofstream(dir / name) << text;
    }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
};

const char* kVertex =
    "#version 330 core\nlayout(location = 0) in vec3 aPosition;\n"
    "void main() { gl_Position = vec4(aPosition, 1.0); }\n";
const char* kFragment =
    "#version 330 core\nprecision highp float;\nlayout(location = 0) out vec4 c;\n"
    "void main() { c = vec4(1.0); }\n";
const char* kBroken = "#version 330 core\nlayout(location = 0) out vec4 c;\nvoid main() { c = vec4(1.0) }\n";

TEST_F(RenderGlShader, ErrorsNameTheFileAndCarryTheLog) {
    struct Case {
        const char* name;
        const char* vertex;
        const char* fragment;
        const char* blamed;
        const char* says;
    };
    for (Case c : {Case{"broken fragment", kVertex, kBroken, "b.frag", "compile error"},
                   Case{"broken vertex", kBroken, kFragment, "b.vert", "compile error"},
                   Case{"missing fragment", kVertex, nullptr, "b.frag", "no such file"}}) {
        SCOPED_TRACE(c.name);
        // Without this, the b.frag of an earlier case would still be there for the "missing
        // fragment" case to find.
        std::filesystem::remove_all(dir);
        Write("b.vert", c.vertex);
        if (c.fragment) Write("b.frag", c.fragment);
        std::string error;
        EXPECT_FALSE(ShaderProgram::FromFiles(Path("b.vert"), Path("b.frag"), &error));
        EXPECT_NE(error.find(Path(c.blamed)), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        // Mesa's log points at the line: "0:3(35): error: syntax error...".
        if (c.fragment == kBroken || c.vertex == kBroken) {
            EXPECT_NE(error.find("0:3("), std::string::npos) << "no GL log in: " << error;
        }
    }
    Write("b.vert", kVertex);
    Write("b.frag", kFragment);
    std::string error;
    EXPECT_TRUE(ShaderProgram::FromFiles(Path("b.vert"), Path("b.frag"), &error)) << error;
}

TEST_F(RenderGlShader, RendererNamesTheBuiltInShaderThatFails) {
    // copy_file throws if its target exists, so the folder must start empty.
    std::filesystem::remove_all(dir);
    for (const std::string& name : Renderer::BuiltInShaders()) {
        std::filesystem::create_directories(dir);
        std::filesystem::copy_file(OOBLECK_SOURCE_CONTENT "/shaders/" + name + ".vert",
                                   dir / (name + ".vert"));
        std::filesystem::copy_file(OOBLECK_SOURCE_CONTENT "/shaders/" + name + ".frag",
                                   dir / (name + ".frag"));
    }
    // Has to follow the copying, and leaves this as the one source that differs from the real set.
    Write("fluid.frag", kBroken);
    std::string error;
    EXPECT_FALSE(Renderer::Create(dir.string(), &error));
    EXPECT_NE(error.find(Path("fluid.frag")), std::string::npos) << error;
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace oob
