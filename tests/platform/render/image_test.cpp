/*
 * Checks pictures that are made, halved, flipped, saved and loaded in memory, with no window or
 * renderer involved. The drawn shapes are probed at chosen points and by counting pixels, since
 * their exact bytes are not fixed here, while halving, flipping and the PNG round trip are
 * compared value for value. Rows count from the top, as At and Set take them. The PNG tests go
 * through files in the temporary folder, and the refusals then work on altered copies of one good
 * file's bytes.
 */
#include "platform/render/Bitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <set>

#include "platform/render/GemImage.h"
#include "platform/render/HandImage.h"
#include "platform/render/Texture.h"

namespace oob {
namespace {

TEST(RenderGemImage, IsAShadedGemOnATransparentSquare) {
    Bitmap gem = MakeGemImage(64);
    ASSERT_EQ(gem.width, 64);
    ASSERT_EQ(gem.height, 64);
    for (auto [x, y] : {std::pair{0, 0}, {63, 0}, {0, 63}, {63, 63}, {32, 2}})
        EXPECT_EQ(gem.At(x, y).w, 0) << x << "," << y;
    EXPECT_EQ(gem.At(32, 20).w, 255);  // the crown
    EXPECT_EQ(gem.At(32, 45).w, 255);  // the pavilion

    std::set<std::uint32_t> shades;
    int partial = 0;
    glm::dvec3 sum(0);
    int opaque = 0;
    for (int y = 0; y < gem.height; ++y) {
        for (int x = 0; x < gem.width; ++x) {
            glm::u8vec4 p = gem.At(x, y);
            if (p.w > 0 && p.w < 255) ++partial;
            // Only fully opaque pixels count towards the shades and the mean; the antialiased rim
            // is tallied apart, so that it cannot pass for extra facets.
            if (p.w == 255) {
                shades.insert(std::uint32_t(p.x) << 16 | std::uint32_t(p.y) << 8 | p.z);
                sum += glm::dvec3(p.x, p.y, p.z);
                ++opaque;
            }
        }
    }
    EXPECT_GT(partial, 20) << "outline should be antialiased";
    EXPECT_GE(shades.size(), 9u) << "each facet should have its own shade";
    // With no opaque pixel this is 0 / 0, not a number, and both comparisons below then fail.
    glm::dvec3 mean = sum / double(opaque);
    EXPECT_GT(mean.y, mean.x + 30);
    EXPECT_GT(mean.y, mean.z + 30);
}

TEST(RenderMipmap, HalvingAveragesEachBlockRoundingHalfUpTwice) {
    struct Case {
        const char* what;
        int width, height;
        std::vector<std::uint8_t> red;  // one channel, rows from the top; the others stay 0
        std::vector<std::uint8_t> expected;
    };
    // Each pair is averaged with halves rounded up, then the two results likewise. For 27, 27, 27,
    // 108 the pairs give 27 and 67.5, so 68, and their mean 47.5 becomes 48, where a single mean
    // of 47.25 would give 47. In the same way 0, 1, 0, 0 gives 1 and 0, then 1. A side of one
    // texel cannot be halved, so there only pairs along the other side are averaged: 0 and 3 give
    // 2, 100 and 101 give 101.
    const std::vector<Case> cases{
        {"even mean", 2, 2, {10, 20, 30, 40}, {25}},
        {"a quarter rounds up, not down", 2, 2, {0, 1, 0, 0}, {1}},
        {"pairs round before the mean", 2, 2, {27, 27, 27, 108}, {48}},
        {"extremes", 2, 2, {255, 255, 255, 255}, {255}},
        {"one texel wide", 1, 4, {0, 3, 100, 101}, {2, 101}},
        {"one texel high", 4, 1, {0, 3, 100, 101}, {2, 101}},
        {"each block its own texel", 4, 2, {0, 0, 200, 200, 0, 0, 200, 200}, {0, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> rgba(c.red.size() * 4, 0);
        // Green stays 0 and alpha 255 throughout, so a mix-up between channels shows in the
        // result.
        for (size_t i = 0; i < c.red.size(); ++i) rgba[i * 4] = c.red[i], rgba[i * 4 + 3] = 255;
        const auto half = HalveRgba(c.width, c.height, rgba.data());
        // Fatal, because the loop below indexes half by the expected size.
        ASSERT_EQ(half.size(), c.expected.size() * 4);
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(half[i * 4], c.expected[i]) << "texel " << i;
            EXPECT_EQ(half[i * 4 + 1], 0);
            EXPECT_EQ(half[i * 4 + 3], 255);
        }
    }
}

TEST(RenderPng, WritesAndReadsBackTheSamePixels) {
    Bitmap gem = MakeGemImage(40, {0.9f, 0.2f, 0.3f});
    auto path = std::filesystem::path(::testing::TempDir()) / "oob_gem_roundtrip.png";
    std::string error;
    ASSERT_TRUE(WritePng(path.string(), gem, &error)) << error;
    Bitmap back = LoadPng(path.string(), &error);
    ASSERT_FALSE(back.Empty()) << error;
    EXPECT_EQ(back.width, gem.width);
    EXPECT_EQ(back.height, gem.height);
    // Compares every byte, including the colour stored under transparent pixels.
    EXPECT_EQ(back.rgba, gem.rgba);
    std::filesystem::remove(path);
}

TEST(RenderPng, MissingFileErrorNamesIt) {
    std::string error;
    Bitmap image = LoadPng("/nonexistent/dir/sprite.png", &error);
    EXPECT_TRUE(image.Empty());
    EXPECT_NE(error.find("/nonexistent/dir/sprite.png"), std::string::npos) << error;
}

// A texture's bytes are refused, by name, unless they are a PNG with pixels and sides within the bound.
TEST(RenderPng, RefusesWhatIsNotAPictureToDraw) {
    std::string png;
    ASSERT_TRUE(WritePng((std::filesystem::path(::testing::TempDir()) / "oob_small.png").string(),
                         MakeGemImage(4, {1, 1, 1}), nullptr));
    {
        std::ifstream in(std::filesystem::path(::testing::TempDir()) / "oob_small.png", std::ios::binary);
        png.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The width field of the header, big-endian at byte 16 (its checksum is not checked by stb).
    auto withWidth = [&](std::uint32_t width) {
        // Works on a copy, as the untouched bytes are decoded at the end. A width of 8193 is
        // written as the bytes 0, 0, 32, 1, at offsets 16 to 19.
        std::string wide = png;
        for (int i = 0; i < 4; ++i) wide[16 + std::size_t(i)] = char(width >> (24 - 8 * i));
        return wide;
    };
    // The 33 bytes kept in the header case are the 8-byte PNG signature and the 25-byte header
    // chunk: length 4, type 4, data 13, checksum 4. They end before any pixel data.
    struct Case {
        const char* name;
        std::string bytes;
        const char* says;
    } cases[] = {
        // A portable pixmap header alone: stb once "loaded" it as an image of no pixels.
        {"another format stb reads", "P6", "not a PNG file"},
        {"a header and nothing else", png.substr(0, 33), "cannot load image"},
        {"wider than a texture may be", withWidth(kMaxImageSide + 1), "more than 8192 a side"},
        {"a width of zero", withWidth(0), "cannot load image"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_TRUE(DecodePng(c.bytes, "texture.png", &error).Empty());
        // Searching backwards from position 0 can match only at the very start, so this demands
        // that the message begins with the name.
        EXPECT_EQ(error.rfind("texture.png: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    std::string error;
    // The unaltered bytes must load, which shows that the refusals above come from the
    // alterations.
    EXPECT_EQ(DecodePng(png, "texture.png", &error).width, 4) << error;
}

TEST(RenderImageRows, FlipRowsSwapsTopAndBottom) {
    Bitmap image(2, 3);
    image.Set(0, 0, {1, 2, 3, 4});
    // The two marks sit in different columns, so a flip that also mirrored left and right would be
    // caught. Of three rows, the middle one stays where it is.
    image.Set(1, 2, {5, 6, 7, 8});
    image.FlipRows();
    EXPECT_EQ(image.At(0, 2), glm::u8vec4(1, 2, 3, 4));
    EXPECT_EQ(image.At(1, 0), glm::u8vec4(5, 6, 7, 8));
    EXPECT_EQ(image.At(0, 1), glm::u8vec4(0, 0, 0, 0));
}

TEST(RenderHandImage, IsAWhiteHandPointingUpWithADarkOutlineOnATransparentSquare) {
    const int size = 128;
    Bitmap hand = MakeHandImage(size);
    ASSERT_EQ(hand.width, size);
    ASSERT_EQ(hand.height, size);
    // Takes fractions of the side, from the top left. They must stay below 1, since 1 would give
    // pixel 128, one past the last.
    const auto at = [&](float x, float y) { return hand.At(int(x * size), int(y * size)); };
    for (auto [x, y] : {std::pair{0.02f, 0.02f}, {0.97f, 0.02f}, {0.02f, 0.97f}, {0.97f, 0.97f}, {0.7f, 0.1f}})
        EXPECT_EQ(at(x, y).w, 0) << x << "," << y;
    // The finger: opaque and light inside, dark at its edge, and nothing just past its tip.
    const glm::u8vec4 finger = at(0.42f, 0.25f);
    EXPECT_EQ(finger.w, 255);
    EXPECT_GT(finger.x, 200);
    EXPECT_EQ(at(0.42f, 0.045f).w, 0) << "above the fingertip";
    // This is row int(0.075 * 128) = 9, while the clear probe above fell in row 5, so the
    // fingertip's outer edge lies between them.
    const glm::u8vec4 edge = at(0.42f, 0.075f);
    EXPECT_EQ(edge.w, 255);
    EXPECT_LT(edge.x, 80) << "the outline";
    // The cuff is blue.
    const glm::u8vec4 cuff = at(0.55f, 0.90f);
    EXPECT_EQ(cuff.w, 255);
    EXPECT_GT(cuff.z, cuff.x + 100);
    int partial = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) partial += hand.At(x, y).w > 0 && hand.At(x, y).w < 255;
    EXPECT_GT(partial, 50) << "the outline is antialiased";
}

TEST(RenderClickCircleImage, IsAWhiteRingClearInsideAndOut) {
    const int size = 128;
    Bitmap ring = MakeClickCircleImage(size);
    ASSERT_EQ(ring.width, size);
    struct Case {
        const char* what;
        float radius;  // from the centre, in sides, along the diagonal and the axes
        bool opaque;
    };
    // On the axis, 0.495 reaches pixel int(0.995 * 128) = 127, the last one, so the outermost
    // probe is still inside the image.
    const Case cases[] = {{"the middle", 0.0f, false}, {"well inside", 0.3f, false}, {"on the ring", 0.445f, true},
                          {"past it", 0.495f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The diagonal tells a circle from a square, which would pass along the axes alone.
        for (const glm::vec2 direction : {glm::vec2(1, 0), glm::vec2(0, -1), glm::normalize(glm::vec2(1, 1))}) {
            const glm::vec2 p = glm::vec2(0.5f) + direction * c.radius;
            const glm::u8vec4 pixel = ring.At(int(p.x * size), int(p.y * size));
            EXPECT_EQ(pixel.w, c.opaque ? 255 : 0);
            // Holds for the clear pixels too: were they black, filtering would mix a dark fringe
            // into the ring's edge.
            EXPECT_EQ(pixel.x, 255) << "white, so the element's colour tints it";
        }
    }
}

}  // namespace
}  // namespace oob
