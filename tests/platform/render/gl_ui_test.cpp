/*
 * Draws quads and text over a plainly cleared frame, reads the pixels back and checks where they
 * land and how they blend, tint and fade. Each test draws between BeginFrame and EndFrame and only
 * then reads the framebuffer. Positions are in UI coordinates with y running up from the bottom,
 * both for the rectangles drawn and for PixelAt. The text tests share a font loaded in SetUp, and
 * FindInk, which boils a frame down to a pixel count and bounds.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "GlFixture.h"

namespace oob {
namespace {

using RenderGlUi = test::GlFixture;

TEST_F(RenderGlUi, HalfOpaqueQuadBlendsOverWhatIsBehindOnExactPixels) {
    renderer->BeginFrame(viewport, {0, 0, 1, 1});
    renderer->DrawQuad({{100, 200, 50, 60}, {1, 0, 0, 1}, {}, 0.5f});
    renderer->EndFrame();
    Bitmap image = ReadFramebuffer(viewport);

    // Half of red over half of blue gives 0.5 in each. That is 127.5 as a byte, which may round
    // either way, hence the tolerance of 1.
    const glm::vec4 blended{0.5f, 0, 0.5f, 1}, behind{0, 0, 1, 1};
    struct Probe {
        int x, y;
        bool inside;
    };
    // The quad covers x from 100 up to 150 and y from 200 up to 260, ends excluded, so its last
    // pixels are 149 and 259. The probes stand on both sides of each edge.
    for (Probe p : {Probe{125, 230, true},
                    {100, 200, true},
                    {149, 259, true},
                    {99, 230, false},
                    {150, 230, false},
                    {125, 199, false},
                    {125, 260, false}}) {
        EXPECT_TRUE(test::Near(PixelAt(image, p.x, p.y), p.inside ? blended : behind, 1))
            << "at " << p.x << ", " << p.y;
    }
}

TEST_F(RenderGlUi, TexturedQuadShowsTheImageUprightAndTinted) {
    // Top row red, bottom row green, as an image (rows from the top) has them.
    const std::uint8_t pixels[] = {255, 0, 0, 255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
    // Without linear filtering the two rows do not mix, so the untinted quad must show pure red
    // and green exactly.
    Sprite sprite{Texture::FromRgba(2, 2, pixels, {.linear = false})};
    renderer->BeginFrame(viewport, {0, 0, 0, 1});
    renderer->DrawQuad({{0, 0, 100, 100}, {1, 1, 1, 1}, sprite});
    renderer->DrawQuad({{200, 0, 100, 100}, {0.5f, 0.5f, 0.5f, 1}, sprite});
    renderer->EndFrame();
    Bitmap image = ReadFramebuffer(viewport);
    EXPECT_TRUE(test::Near(PixelAt(image, 50, 90), {1, 0, 0, 1}, 0));
    EXPECT_TRUE(test::Near(PixelAt(image, 50, 10), {0, 1, 0, 1}, 0));
    EXPECT_TRUE(test::Near(PixelAt(image, 250, 90), {0.5f, 0, 0, 1}, 1));
}

class RenderGlText : public test::GlFixture {
protected:
    void SetUp() override {
        GlFixture::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so it has to be
        // checked before the renderer is used.
        if (HasFatalFailure()) return;
        std::string error;
        font = Font::FromFile(Font::DefaultPath(), &error);
        ASSERT_TRUE(font) << error;
        // These measure the letters themselves, where they fall and how they fade.
        renderer->SetTextOutline(false);
    }
    void TearDown() override {
        // Released while the fixture's context still exists.
        font.reset();
        GlFixture::TearDown();
    }

    // The bounds are inclusive. They start inverted, so the first marked pixel sets both; with no
    // ink they stay that way, and count must be checked before they mean anything.
    struct Ink {
        int count = 0, outside = 0;
        glm::ivec2 min{1 << 20}, max{-1};
    };
    // Pixels (UI coordinates) that differ from black, and how many of them lie outside rect.
    Ink FindInk(const Bitmap& image, PixelRect rect, glm::u8vec4 only = {0, 0, 0, 0}) const {
        Ink ink;
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                glm::u8vec4 p = PixelAt(image, x, y);
                // An alpha of 0 in only means no filter, and then anything not black counts, so
                // the frame must have been cleared to black. Otherwise the pixel must match in all
                // four channels.
                bool marked = only.w ? p == only : (p.x | p.y | p.z) != 0;
                if (!marked) continue;
                ++ink.count;
                ink.min = glm::min(ink.min, glm::ivec2(x, y));
                ink.max = glm::max(ink.max, glm::ivec2(x, y));
                if (x < rect.x || y < rect.y || x >= rect.x + rect.width || y >= rect.y + rect.height)
                    ++ink.outside;
            }
        }
        return ink;
    }

    std::unique_ptr<Font> font;
};

TEST_F(RenderGlText, Level1DrawsInsideItsRectangleAndNowhereElse) {
    const PixelRect rect{100, 400, 340, 80};
    for (TextAlign align : {TextAlign::Left, TextAlign::Centre, TextAlign::Right}) {
        SCOPED_TRACE(int(align));
        renderer->BeginFrame(viewport, {0, 0, 0, 1});
        // No letter here hangs below the baseline, so the ink is about as tall as a capital.
        renderer->DrawText(*font, {{TextRun::Text("Level 1")}}, 48, rect, align, {1, 1, 1, 1});
        renderer->EndFrame();
        Ink ink = FindInk(ReadFramebuffer(viewport), rect);
        EXPECT_GT(ink.count, 1000);
        EXPECT_EQ(ink.outside, 0);
        // Roughly a capital letter's height of ink, centred in the rectangle's height.
        EXPECT_NEAR(ink.max.y - ink.min.y, font->CapHeight(48), 3);
        EXPECT_NEAR((ink.min.y + ink.max.y) / 2.0f, rect.Centre().y, 8);
    }
}

TEST_F(RenderGlText, OpacityFadesTheText) {
    const PixelRect rect{0, 400, 540, 100};
    renderer->BeginFrame(viewport, {0, 0, 0, 1});
    renderer->DrawText(*font, {{TextRun::Text("I")}}, 120, rect, TextAlign::Centre, {1, 1, 1, 1}, 0.5f);
    renderer->EndFrame();
    Bitmap image = ReadFramebuffer(viewport);
    // The middle of the stem is fully covered, so it shows exactly half the colour.
    Ink ink = FindInk(image, rect);
    // Fatal, because without ink the middle would come out as (1048576 - 1) / 2 = 524287, far
    // outside the image.
    ASSERT_GT(ink.count, 0);
    glm::ivec2 middle = (ink.min + ink.max) / 2;
    EXPECT_TRUE(test::Near(PixelAt(image, middle.x, middle.y), {0.5f, 0.5f, 0.5f, 1}, 1));
}

TEST_F(RenderGlText, InlineSpriteStandsOnTheBaselineAtCapHeight) {
    // A 2:1 pure red sprite after white text: its pixels are the only pure red ones.
    std::vector<std::uint8_t> red(2 * 1 * 4, 255);
    red[1] = red[2] = red[5] = red[6] = 0;
    // Unfiltered, so the red stays exact for FindInk's equality test.
    std::vector<Sprite> sprites{{Texture::FromRgba(2, 1, red.data(), {.linear = false})}};
    const PixelRect rect{0, 400, 540, 100};
    renderer->BeginFrame(viewport, {0, 0, 0, 1});
    renderer->DrawText(*font, {{TextRun::Text("H"), TextRun::Icon(0)}}, 60, rect, TextAlign::Left,
                       {1, 1, 1, 1}, 1, sprites);
    renderer->EndFrame();
    Bitmap image = ReadFramebuffer(viewport);
    Ink icon = FindInk(image, rect, {255, 0, 0, 255});
    Ink all = FindInk(image, rect);
    const int capHeight = int(std::round(font->CapHeight(60)));
    ASSERT_GT(icon.count, 0);
    // The bounds are inclusive, so rows 10 to 12 are 12 - 10 + 1 = 3 rows. At twice as wide as
    // high, the sprite must be two cap heights across.
    EXPECT_EQ(icon.max.y - icon.min.y + 1, capHeight);
    EXPECT_EQ(icon.max.x - icon.min.x + 1, 2 * capHeight);
    EXPECT_NEAR(icon.min.y, all.min.y, 1);  // the H's foot is the baseline
    EXPECT_EQ(all.outside, 0);
}

}  // namespace
}  // namespace oob
