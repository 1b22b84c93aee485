/*
 * Checks how text runs become positioned quads, how large they measure, and how bytes that are not
 * valid UTF-8 are decoded. The layout tests share a fixture that loads the default font anew for
 * each of them, then compare the quads with the rectangle passed in or with the font's own
 * metrics, so few expectations depend on the particular typeface. Vertical positions grow upwards,
 * from the baseline to the top of a letter. The missing-file and decoding tests need no loaded
 * font and stand outside the fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/render/Font.h"

namespace oob {
namespace {

class RenderTextLayout : public ::testing::Test {
protected:
    // A failed assertion in SetUp keeps the test body from running, so the tests may use the font
    // without checking it.
    void SetUp() override {
        std::string error;
        font = Font::FromFile(Font::DefaultPath(), &error);
        ASSERT_TRUE(font) << error;
    }

    // Ink bounds of all quads: min x, min y, max x, max y.
    static glm::vec4 Bounds(const TextLayout& layout) {
        // The box starts inside out, so the first quad replaces all four sides. With no quads it
        // stays that way, which is why the caller checks the quad count first.
        glm::vec4 b(1e9f, 1e9f, -1e9f, -1e9f);
        for (const GlyphQuad& q : layout.quads)
            b = {std::min(b.x, q.min.x), std::min(b.y, q.min.y), std::max(b.z, q.max.x),
                 std::max(b.w, q.max.y)};
        return b;
    }

    std::unique_ptr<Font> font;
    std::vector<TextRun> level1{TextRun::Text("Level 1")};
};

// The rectangle spans 100 to 440 across and 400 to 480 upwards. The ink has to stay inside it for
// each alignment, and then lie close to the matching edge or to the centre at 270.
TEST_F(RenderTextLayout, AlignsInsideTheRectangle) {
    const PixelRect rect{100, 400, 340, 80};
    struct Case {
        TextAlign align;
        const char* name;
    };
    for (Case c :
         {Case{TextAlign::Left, "left"}, {TextAlign::Centre, "centre"}, {TextAlign::Right, "right"}}) {
        SCOPED_TRACE(c.name);
        TextLayout layout = font->Layout(level1, 48, rect, c.align);
        ASSERT_EQ(layout.quads.size(), 6u);  // the space has no quad
        glm::vec4 ink = Bounds(layout);
        EXPECT_GE(ink.x, rect.x);
        EXPECT_LE(ink.z, rect.x + rect.width);
        EXPECT_GE(ink.y, rect.y);
        EXPECT_LE(ink.w, rect.y + rect.height);
        // Side bearings are a few pixels at this size.
        if (c.align == TextAlign::Left) {
            EXPECT_LT(ink.x - rect.x, 8);
        } else if (c.align == TextAlign::Right) {
            EXPECT_LT(rect.x + rect.width - ink.z, 8);
        } else {
            EXPECT_NEAR((ink.x + ink.z) / 2, rect.Centre().x, 4);
        }
    }
}

// Half the line height above the centre is the top of the line, and the ascent below that is the
// baseline. With an ascent of 38 and a descent of -10 the line is 48 high, so around a centre of
// 100 the baseline is at 100 + 24 - 38 = 86. An H suits this because it stands on the baseline and
// reaches the cap height.
TEST_F(RenderTextLayout, CentresTheLineBoxVertically) {
    const PixelRect rect{0, 0, 400, 200};
    TextLayout layout = font->Layout({{TextRun::Text("H")}}, 40, rect, TextAlign::Left);
    ASSERT_EQ(layout.quads.size(), 1u);
    const GlyphQuad& h = layout.quads[0];
    // The baseline sits where the line box (ascent over descent) is centred.
    float baseline = rect.Centre().y + (layout.size.y / 2) - font->Ascent(40);
    EXPECT_NEAR(h.min.y, baseline, 1.5f);
    EXPECT_NEAR(h.max.y - h.min.y, font->CapHeight(40), 1.5f);
    EXPECT_NEAR(layout.size.y, font->Ascent(40) - font->Descent(40), 1e-3f);
}

TEST_F(RenderTextLayout, LinesBreakAtNewlines) {
    glm::vec2 one = font->Measure(level1, 32);
    glm::vec2 two = font->Measure({{TextRun::Text("Level 1\nLevel 1")}}, 32);
    EXPECT_GT(one.x, 32 * 2);
    // The width is that of the widest line, not the sum, so two equal lines measure as wide as
    // one.
    EXPECT_FLOAT_EQ(two.x, one.x);
    EXPECT_NEAR(two.y - one.y, font->LineHeight(32), 1e-3f);
    // Bigger text is wider in proportion.
    EXPECT_NEAR(font->Measure(level1, 64).x / one.x, 2.0f, 0.1f);
}

TEST_F(RenderTextLayout, SpriteIsCapHeightOnTheBaselineWithItsAspect) {
    std::vector<TextRun> runs{TextRun::Text("H"), TextRun::Icon(0), TextRun::Text("H")};
    // A sprite without a texture counts as square; the GL tests cover a real, wide one.
    Sprite square{nullptr};
    // The span holds one sprite, which makes index 0 valid for the icon run.
    TextLayout layout = font->Layout(runs, 48, {0, 0, 500, 100}, TextAlign::Left, std::span(&square, 1));
    ASSERT_EQ(layout.quads.size(), 3u);
    const GlyphQuad &first = layout.quads[0], &icon = layout.quads[1], &last = layout.quads[2];
    EXPECT_EQ(icon.sprite, 0);
    EXPECT_EQ(first.sprite, -1);
    // The sprite's height is the cap height rounded to a whole pixel, so the exact comparisons
    // below need the same rounding.
    float capHeight = std::round(font->CapHeight(48));
    EXPECT_FLOAT_EQ(icon.max.y - icon.min.y, capHeight);
    EXPECT_FLOAT_EQ(icon.max.x - icon.min.x, capHeight);  // square
    EXPECT_NEAR(icon.min.y, first.min.y, 1.0f);           // both stand on the baseline
    EXPECT_GE(icon.min.x, first.max.x - 1);               // after the first H, before the second
    EXPECT_LE(icon.max.x, last.min.x + 1);
}

TEST_F(RenderTextLayout, MissingGlyphsShowAsQuestionMarks) {
    // Three bytes form one code point, so a single question mark is expected, not one for each
    // byte.
    TextLayout unknown = font->Layout({{TextRun::Text("\xE4\xB8\xAD")}}, 40, {}, TextAlign::Left);  // U+4E2D
    TextLayout question = font->Layout({{TextRun::Text("?")}}, 40, {}, TextAlign::Left);
    ASSERT_EQ(unknown.quads.size(), 1u);
    ASSERT_EQ(question.quads.size(), 1u);
    // Equal texture coordinates show that both quads draw the same glyph image.
    EXPECT_EQ(unknown.quads[0].uvMin, question.quads[0].uvMin);
}

// No sprites are passed, so index 3 has nothing to refer to and the run must leave no quad.
TEST_F(RenderTextLayout, SpriteIndexOutsideTheSetIsSkipped) {
    TextLayout layout = font->Layout({{TextRun::Icon(3)}}, 40, {}, TextAlign::Left);
    EXPECT_TRUE(layout.quads.empty());
}

TEST(RenderFont, MissingFileErrorNamesIt) {
    std::string error;
    EXPECT_FALSE(Font::FromFile("/no/such/font.ttf", &error));
    EXPECT_NE(error.find("/no/such/font.ttf"), std::string::npos) << error;
}

TEST(RenderUtf8, DecodesAndReplacesMalformedBytes) {
    // Some byte strings below are split before the letter a, because a hex escape would otherwise
    // take it in as another digit.
    struct Case {
        std::string text;
        std::vector<char32_t> expected;
    };
    // A malformed byte gives U+FFFD and decoding resumes at the next byte, so the a after a broken
    // sequence survives and a sequence cut after two bytes gives two replacements. For a valid
    // pair, C3 A9 gives (3 << 6) + 0x29 = 0xE9.
    for (const Case& c : std::vector<Case>{
             {"Ab", {U'A', U'b'}},
             {"\xC3\xA9", {0xE9}},             // é
             {"\xE2\x82\xAC", {0x20AC}},       // €
             {"\xF0\x9F\x98\x80", {0x1F600}},  // 4 bytes
             {"\xFF"
              "a",
              {0xFFFD, U'a'}},                // not a lead byte
             {"\xE2\x82", {0xFFFD, 0xFFFD}},  // cut short at the end
             {"\xC3"
              "a",
              {0xFFFD, U'a'}},  // continuation missing
         }) {
        EXPECT_EQ(DecodeUtf8(c.text), c.expected) << c.text;
    }
}

}  // namespace
}  // namespace oob
