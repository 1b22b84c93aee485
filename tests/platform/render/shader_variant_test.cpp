// The forms of a drawing shader: which terms a source guards, which a material needs, that every form of
// the shipped shaders builds, and that leaving a term out changes nothing where it had no effect.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "SceneFixture.h"
#include "platform/render/ShaderVariant.h"

namespace oob {
namespace {

// The search goes by line, not by structure: the FOG and GLINT guards count although no #endif
// follows. A longer name such as GLINTS does not count as GLINT, and a carriage return may end the
// line.
TEST(ShaderVariant, FindsOnlyWholeGuardsAtTheStartOfALine) {
    struct Case {
        const char* source;
        unsigned terms;
    };
    for (Case c : {Case{"#version 330 core\n#ifndef SHADOW\n#define SHADOW 1\n#endif\n", ShaderVariant::kShadow},
                   Case{"#ifndef FOG\n#ifndef GLINT\n", ShaderVariant::kFog | ShaderVariant::kGlint},
                   Case{"#ifndef BASE_MAP\r\n", ShaderVariant::kBaseMap},
                   Case{"// #ifndef SHADOW\n", 0}, Case{"#ifndef GLINTS\n", 0}, Case{"#ifdef FOG\n", 0},
                   Case{"", 0}}) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(ShaderVariant::TermsIn(c.source), c.terms);
    }
}

TEST(ShaderVariant, AMaterialGetsOnlyTheTermsItNeeds) {
    Material plain("lit");
    Material coin("lit");
    // A glint above zero asks for its term, while the zero for received shadows below takes the
    // shadow term away even in a frame that has a shadow map.
    coin.SetFloat("_Glint", 1.2f);
    Material water("lit");
    water.SetFloat("_ReceiveShadows", 0);
    Material textured("lit");
    textured.SetTextureFile("_BaseMap", "stripes.png");
    // The two flags describe the frame and the pointer gives the material; the terms are the bits
    // expected from both together. The materials are locals declared above, so they outlive the
    // loop.
    struct Case {
        const char* name;
        const Material* material;
        bool shadowMap, fog;
        unsigned terms;
    };
    using V = ShaderVariant;
    for (Case c : {Case{"plain", &plain, true, true, V::kShadow | V::kFog}, Case{"plain, bare frame", &plain, false, false, 0},
                   Case{"coin", &coin, true, false, V::kShadow | V::kGlint},
                   Case{"no receiver", &water, true, true, V::kFog},
                   Case{"textured", &textured, false, false, V::kBaseMap}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(V::For(*c.material, c.shadowMap, c.fog), c.terms);
    }
    // Only the shader's own terms that are left out are defined, each to 0.
    EXPECT_EQ(V::Defines(V::kShadow, V::kShadow | V::kFog), "#define FOG 0\n");
    // The first argument holds the terms to keep and the second those the shader guards, so with
    // nothing kept the one guarded term is switched off.
    EXPECT_EQ(V::Defines(0, V::kGlint), "#define GLINT 0\n");
    EXPECT_EQ(V::Defines(V::kAll, V::kAll), "");
}

// The tests from here on build programs or draw, so they run on the scene fixture; those above
// work on plain strings and materials.
class RenderGlShaderVariant : public test::SceneFixture {};

TEST_F(RenderGlShaderVariant, EveryFormOfTheShippedShadersBuilds) {
    for (const std::string& name : Renderer::BuiltInShaders()) {
        const std::string base = OOBLECK_SOURCE_CONTENT "/shaders/" + name;
        unsigned terms = 0;
        // Both stages are built with the same defines, so the terms are the union of what the two
        // files guard.
        for (const char* stage : {".vert", ".frag"}) {
            std::ifstream file(base + stage);
            terms |= ShaderVariant::TermsIn(std::string(std::istreambuf_iterator<char>(file), {}));
        }
        // This makes sure the loop below goes through the full set of combinations for at least
        // this shader.
        if (name == "lit") {
            EXPECT_EQ(terms, ShaderVariant::kAll);
        }
        for (unsigned kept = 0; kept <= ShaderVariant::kAll; ++kept) {
            // Skips a combination holding a term the shader does not guard, as it would repeat a
            // form already built. With terms 0101 in binary, the values 0000, 0001, 0100 and 0101
            // are tried.
            if ((kept & terms) != kept) continue;
            SCOPED_TRACE(testing::Message() << name << " keeping " << kept);
            std::string error;
            EXPECT_TRUE(ShaderProgram::FromFiles(base + ".vert", base + ".frag", &error,
                                                 ShaderVariant::Defines(kept, terms)))
                << error;
        }
    }
}

TEST_F(RenderGlShaderVariant, DefinesKeepTheFilesLineNumbers) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "oob-variant-lines";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "b.vert") << "#version 330 core\nvoid main() { gl_Position = vec4(0.0); }\n";
    std::ofstream(dir / "b.frag") << "#version 330 core\nlayout(location = 0) out vec4 c;\nvoid main() { c = vec4(1.0) }\n";
    std::string error;
    EXPECT_FALSE(ShaderProgram::FromFiles((dir / "b.vert").string(), (dir / "b.frag").string(), &error,
                                          "#define FOG 0\n#define GLINT 0\n"));
    EXPECT_NE(error.find("0:3("), std::string::npos) << error;
    std::filesystem::remove_all(dir);
}

// The form without a texture draws what the full form draws with a white one.
TEST_F(RenderGlShaderVariant, LeavingOutAnIdleTermChangesNoPixel) {
    // Each call starts from a new scene, so the two pictures differ only in whether the material
    // has its white texture.
    auto draw = [this](bool textured) {
        scene = std::make_unique<Scene>();
        PlainSky({0.2f, 0.3f, 0.5f, 1});
        AddCamera({0, 1, 4});
        auto material = Colour({0.7f, 0.4f, 0.2f, 1}, "lit");
        material->SetFloat("_Smoothness", 0.6f);
        const std::uint8_t white[4] = {255, 255, 255, 255};
        if (textured) material->SetTexture("_BaseMap", Texture::FromRgba(1, 1, white, {.linear = false}));
        AddMesh("Box", "box", material, {0, 0, 0}, {2, 2, 2});
        return DrawAndRead();
    };
    const Bitmap with = draw(true);
    const Bitmap without = draw(false);
    ASSERT_EQ(with.width, without.width);
    int differing = 0, box = 0;
    for (int y = 0; y < with.height; ++y)
        for (int x = 0; x < with.width; ++x) {
            // The bytes are widened to int before subtracting, since 10 - 11 in unsigned bytes
            // would wrap to 255 and count as a large difference. A step of 1 in a channel is let
            // through as rounding.
            const glm::u8vec4 a = with.At(x, y), b = without.At(x, y);
            // The sky has one colour, so a pixel unlike the corner belongs to the box.
            if (a != PixelAt(with, 0, 0)) ++box;
            if (glm::any(glm::greaterThan(glm::abs(glm::ivec4(a) - glm::ivec4(b)), glm::ivec4(1)))) ++differing;
        }
    // At least a twentieth of the picture must be box; otherwise two pictures of bare sky would
    // agree and prove nothing.
    EXPECT_GT(box, with.width * with.height / 20) << "the box is in the picture";
    EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace oob
