// Textures as the driver holds them: mipmap levels made on the CPU, and one-channel coverage masks.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "GlFixture.h"
#include "platform/render/GemImage.h"
#include "platform/render/Texture.h"

namespace oob {
namespace {

using RenderGlTexture = test::GlFixture;

std::vector<std::uint8_t> ReadLevel(unsigned texture, int level, GLenum format, int bytesPerTexel) {
    GLint width = 0, height = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
    std::vector<std::uint8_t> texels(size_t(width) * size_t(height) * size_t(bytesPerTexel));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, level, format, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return texels;
}

// The levels are made on the CPU so that the software renderer need not compile its mipmap blit
// at start; they must be the ones the driver would have made.
TEST_F(RenderGlTexture, MipmapLevelsAreTheOnesTheDriverMakes) {
    const bool software =
        renderer && std::string(reinterpret_cast<const char*>(glGetString(GL_RENDERER))).find("llvmpipe") !=
                        std::string::npos;
    Bitmap noise(64, 16);
    std::mt19937 random(3);
    for (std::uint8_t& byte : noise.rgba) byte = std::uint8_t(random());
    for (const Bitmap& image : {MakeGemImage(128), noise}) {
        SCOPED_TRACE(image.width);
        auto ours = Texture::FromImage(image, {.linear = true, .mipmaps = true});
        std::shared_ptr<Texture> theirs = Texture::FromImage(image, {.linear = true});
        glBindTexture(GL_TEXTURE_2D, theirs->Id());
        glGenerateMipmap(GL_TEXTURE_2D);
        for (int side = std::max(image.width, image.height), levels = 0; side >= 1; side /= 2, ++levels) {
            const auto mine = ReadLevel(ours->Id(), levels, GL_RGBA, 4);
            const auto driver = ReadLevel(theirs->Id(), levels, GL_RGBA, 4);
            ASSERT_EQ(mine.size(), driver.size()) << "level " << levels;
            int worst = 0;
            for (size_t i = 0; i < mine.size(); ++i) worst = std::max(worst, std::abs(mine[i] - driver[i]));
            // Mesa's own rounding is matched exactly; another driver's box filter may round otherwise.
            EXPECT_LE(worst, software ? 0 : 1) << "level " << levels;
        }
    }
}

TEST_F(RenderGlTexture, CoverageMaskDrawsWhiteWithItsCoverageAsAlpha) {
    // 4 x 2 texels, rows from the top: only the top row's middle two are set.
    auto mask = Texture::CoverageMask(4, 2);
    const std::uint8_t covered[] = {255, 128};
    mask->SetCoverage(1, 0, 2, 1, covered);
    const auto texels = ReadLevel(mask->Id(), 0, GL_RGBA, 4);
    std::vector<std::uint8_t> alpha, colour;
    for (size_t i = 0; i < texels.size(); i += 4) {
        alpha.push_back(texels[i + 3]);
        colour.insert(colour.end(), texels.begin() + long(i), texels.begin() + long(i) + 3);
    }
    EXPECT_EQ(alpha, (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 255, 128, 0}));  // GL rows from the bottom
    EXPECT_EQ(colour, std::vector<std::uint8_t>(24, 255));

    renderer->BeginFrame(viewport, {0, 0, 0, 1});
    renderer->DrawQuad({{0, 0, 400, 200}, {1, 0.5f, 0.25f, 1}, Sprite{mask}});
    renderer->EndFrame();
    Bitmap image = ReadFramebuffer(viewport);
    // Near texel centres, (x + 0.5) * 100 and (y + 0.5) * 100 with y from the bottom: filtering
    // mixes in a trace of the neighbours.
    EXPECT_TRUE(test::Near(PixelAt(image, 150, 150), {1, 0.5f, 0.25f, 1}, 1));
    EXPECT_TRUE(test::Near(PixelAt(image, 250, 150), {0.5f, 0.25f, 0.125f, 1}, 1));
    EXPECT_TRUE(test::Near(PixelAt(image, 50, 150), {0, 0, 0, 1}, 1));
    EXPECT_TRUE(test::Near(PixelAt(image, 150, 50), {0, 0, 0, 1}, 1));
}

// Glyphs arrive a few at a time; after each, every smaller level must be what the driver would make
// of the whole mask, or text drawn below its atlas size would show stale or missing glyphs.
TEST_F(RenderGlTexture, CoverageMaskKeepsItsMipmapsUpToDateRectangleByRectangle) {
    const bool software =
        renderer && std::string(reinterpret_cast<const char*>(glGetString(GL_RENDERER))).find("llvmpipe") !=
                        std::string::npos;
    struct Case {
        int width, height;
    };
    // A square atlas, a wide one whose height reaches 1 first, and odd rectangle edges throughout.
    for (const Case& size : {Case{32, 32}, Case{64, 8}}) {
        SCOPED_TRACE(size.width);
        auto mask = Texture::CoverageMask(size.width, size.height);
        std::vector<std::uint8_t> whole(size_t(size.width) * size_t(size.height), 0);  // rows from the top
        std::mt19937 random(7);
        for (int update = 0; update < 6; ++update) {
            const int w = 1 + int(random() % 9), h = 1 + int(random() % std::min(7, size.height));
            const int x = int(random() % unsigned(size.width - w + 1)), y = int(random() % unsigned(size.height - h + 1));
            std::vector<std::uint8_t> patch(size_t(w) * size_t(h));
            for (std::uint8_t& byte : patch) byte = std::uint8_t(random());
            mask->SetCoverage(x, y, w, h, patch.data());
            for (int row = 0; row < h; ++row)
                std::copy_n(patch.begin() + long(row * w), w, whole.begin() + long((y + row) * size.width + x));
        }
        Bitmap image(size.width, size.height);
        for (size_t i = 0; i < whole.size(); ++i) {
            std::memset(&image.rgba[i * 4], 255, 3);
            image.rgba[i * 4 + 3] = whole[i];
        }
        std::shared_ptr<Texture> theirs = Texture::FromImage(image, {.linear = true});
        glBindTexture(GL_TEXTURE_2D, theirs->Id());
        glGenerateMipmap(GL_TEXTURE_2D);
        for (int side = std::max(size.width, size.height), level = 0; side >= 1; side /= 2, ++level) {
            const auto mine = ReadLevel(mask->Id(), level, GL_RGBA, 4);
            const auto driver = ReadLevel(theirs->Id(), level, GL_RGBA, 4);
            ASSERT_EQ(mine.size(), driver.size()) << "level " << level;
            int worst = 0;
            for (size_t i = 0; i < mine.size(); ++i) worst = std::max(worst, std::abs(mine[i] - driver[i]));
            EXPECT_LE(worst, software ? 0 : 1) << "level " << level;
        }
    }
}

}  // namespace
}  // namespace oob
