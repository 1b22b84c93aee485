// The SceneRenderer's UI pass: canvases, images, opacity groups and text labels, read back as pixels.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "SceneFixture.h"

namespace oob {
namespace {

// Draws small UI scenes off-screen and checks the pixels that come back. A drawing test builds a
// canvas with the fixture's helpers, calls DrawAndRead, then samples single pixels or gathers
// marked ones with FindInk and compares them with a component's ScreenRect, which is in the same
// coordinates. Tests with several cases start a new scene and set its sky again for each case, so
// that nothing carries over. The sprite lookup test draws nothing and works on a temporary folder
// instead.
const glm::vec4 kBlue{0, 0, 1, 1};

class RenderGlSceneUi : public test::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the lines below would go on with a half-built fixture.
        if (HasFatalFailure()) return;
        PlainSky(background);
        // These measure the letters themselves, where they fall and how they fade.
        sceneRenderer->GetRenderer().SetTextOutline(false);
    }

    // The bounding box of the marked pixels, both ends included. It starts inside out, so that the
    // first marked pixel sets both corners; when nothing is marked it stays that way, and min and
    // max mean nothing until count has been checked.
    struct Ink {
        int count = 0, outside = 0;
        glm::ivec2 min{1 << 20}, max{-1};
    };
    // Pixels (UI coordinates) that pass `marked`, and how many lie outside rect.
    template <class Marked>
    Ink FindInk(const Bitmap& image, Rect2 rect, Marked marked) const {
        Ink ink;
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                if (!marked(PixelAt(image, x, y))) continue;
                ++ink.count;
                ink.min = glm::min(ink.min, glm::ivec2(x, y));
                ink.max = glm::max(ink.max, glm::ivec2(x, y));
                // A pixel is judged by its centre: with a rect starting at x = 45, pixel 45
                // (centre 45.5) is inside and pixel 44 (centre 44.5) is outside.
                if (!rect.Contains({float(x) + 0.5f, float(y) + 0.5f})) ++ink.outside;
            }
        }
        return ink;
    }
    // Even the faintest edge pixel counts as ink, which makes the outside counts strict. It works
    // only over the black background.
    static bool NotBlack(glm::u8vec4 p) { return (p.x | p.y | p.z) != 0; }

    glm::vec4 background{0, 0, 0, 1};
};

TEST_F(RenderGlSceneUi, OpacityGroupsAndImageAlphaMultiply) {
    struct Case {
        float outer, inner, alpha;
    };
    for (Case c : {Case{1, 1, 1}, Case{0.5f, 1, 1}, Case{0.5f, 0.5f, 1}, Case{1, 0.5f, 0.5f}}) {
        SCOPED_TRACE(testing::Message() << c.outer << " x " << c.inner << " x " << c.alpha);
        // The new scene is constructed before the assignment destroys the old one, so for a moment
        // both exist.
        scene = std::make_unique<Scene>();
        PlainSky(kBlue);
        SceneObject& canvas = AddCanvas();
        SceneObject& panel = scene->CreateObject("Panel", &canvas);
        panel.AddComponent<OpacityGroup>().SetOpacity(c.outer);
        SceneObject& fill = AddFullScreen("Fill", panel);
        fill.AddComponent<OpacityGroup>().SetOpacity(c.inner);
        fill.AddComponent<Image>().colour = {1, 0, 0, c.alpha};
        Bitmap image = DrawAndRead();
        // Red blended over opaque blue leaves a of red and 1 - a of blue. For 1 x 0.5 x 0.5, a is
        // 0.25 and the pixel is (0.25, 0, 0.75).
        const float a = c.outer * c.inner * c.alpha;
        const glm::vec4 expected{a, 0, 1 - a, 1};
        // The two corners show that the fill reaches the very edges of the screen.
        for (glm::ivec2 p : {glm::ivec2(viewport.width / 2, viewport.height / 2), glm::ivec2(0, 0),
                             glm::ivec2(viewport.width - 1, viewport.height - 1)})
            EXPECT_TRUE(test::Near(PixelAt(image, p.x, p.y), expected, 1)) << p.x << ", " << p.y;
    }
}

TEST_F(RenderGlSceneUi, ChildrenAndLaterSiblingsDrawOverEarlierOnes) {
    SceneObject& canvas = AddCanvas();
    SceneObject& back = AddFullScreen("Back", canvas);
    back.AddComponent<Image>().colour = {1, 0, 0, 1};
    // 400 x 400 reference units at the centre: 200 x 200 pixels on the 540 x 960 screen.
    SceneObject& middle = AddRect("Middle", back, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 400});
    middle.AddComponent<Image>().colour = {0, 1, 0, 1};
    // The offset of 100 units is 50 pixels, so this square spans cx - 50 to cx + 150, while Middle
    // spans cx - 100 to cx + 100. The samples below hit Middle alone at -80, the overlap at +20,
    // this square alone at +140 and only Back at +160.
    SceneObject& sibling = AddRect("Sibling", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 0}, {400, 400});
    sibling.AddComponent<Image>().colour = {1, 1, 1, 1};
    Bitmap image = DrawAndRead();
    const int cx = viewport.width / 2, cy = viewport.height / 2;
    EXPECT_TRUE(test::Near(PixelAt(image, 5, 5), {1, 0, 0, 1}, 0));
    EXPECT_TRUE(test::Near(PixelAt(image, cx - 80, cy), {0, 1, 0, 1}, 0)) << "the child over its parent";
    EXPECT_TRUE(test::Near(PixelAt(image, cx + 20, cy), {1, 1, 1, 1}, 0)) << "the later sibling on top";
    EXPECT_TRUE(test::Near(PixelAt(image, cx + 140, cy), {1, 1, 1, 1}, 0));
    EXPECT_TRUE(test::Near(PixelAt(image, cx + 160, cy), {1, 0, 0, 1}, 0));
}

TEST_F(RenderGlSceneUi, LabelTextStaysInItsRectWithItsAlignment) {
    using A = TextLabel::Alignment;
    for (A alignment : {A::Left, A::Centre, A::Right}) {
        SCOPED_TRACE(int(alignment));
        scene = std::make_unique<Scene>();
        PlainSky(background);
        SceneObject& canvas = AddCanvas();
        SceneObject& title = AddRect("Title", canvas, {0.5f, 1}, {0.5f, 1}, {0, -300}, {900, 200});
        TextLabel& label = AddLabel(title, "Level 1", 120, alignment);
        Bitmap image = DrawAndRead();
        const Rect2 rect = label.ScreenRect();
        // 900 reference units are 450 pixels; if the scale were different, the margins below would
        // be measured against the wrong rect.
        ASSERT_NEAR(rect.width, 450, 0.5f);
        Ink ink = FindInk(image, rect, NotBlack);
        EXPECT_GT(ink.count, 1000);
        EXPECT_EQ(ink.outside, 0);
        // The canvas halves the reference size: about the cap height of a 60 px font.
        EXPECT_NEAR(ink.max.y - ink.min.y, sceneRenderer->GetFont().CapHeight(60), 4);
        // ink.max is the index of the last marked pixel, whose right edge lies one further on.
        // With a rect from 45 to 495 and a last pixel of 494, the right margin is 0.
        const float left = float(ink.min.x) - rect.x, right = rect.Max().x - float(ink.max.x + 1);
        if (alignment == A::Left) {
            EXPECT_LT(left, 8);
        } else if (alignment == A::Right) {
            EXPECT_LT(right, 8);
        } else {
            EXPECT_NEAR(left, right, 4);
        }
    }
}

// A scale tween shrinks and grows the text about its rect's centre, whatever size it passes through.
TEST_F(RenderGlSceneUi, ScaledLabelsShrinkAboutTheirCentre) {
    // Checks stay EXPECT in here because a fatal ASSERT cannot be used in a function that returns
    // a value; the caller asserts on the count instead.
    auto inkAt = [&](float scale) {
        scene = std::make_unique<Scene>();
        PlainSky(background);
        SceneObject& canvas = AddCanvas();
        SceneObject& text = AddRect("Text", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 200}, {1000, 300});
        text.SetLocalScale(glm::vec3(scale));
        TextLabel& label = AddLabel(text, "Level 1", 160);
        Bitmap image = DrawAndRead();
        const Rect2 rect = label.ScreenRect();
        Ink ink = FindInk(image, rect, NotBlack);
        EXPECT_EQ(ink.outside, 0) << scale;
        // The + 1 takes in the width of the last pixel: pixels 10 to 19 cover 10 to 20, so their
        // centre is 15.
        EXPECT_NEAR((ink.min.x + ink.max.x + 1) / 2.0f, rect.Centre().x, 3) << scale;
        EXPECT_NEAR((ink.min.y + ink.max.y + 1) / 2.0f, rect.Centre().y, 3) << scale;
        return ink;
    };
    const Ink full = inkAt(1);
    ASSERT_GT(full.count, 1000);
    for (float scale : {0.37f, 0.81f, 1.23f}) {
        SCOPED_TRACE(scale);
        const Ink scaled = inkAt(scale);
        // max - min is one less than the width in pixels, which adds an error of less than a
        // pixel: 300 pixels at 0.37 should give 111, so 110 is compared with 0.37 x 299 = 110.6.
        // The tolerance covers that and the rounding of glyph edges.
        EXPECT_NEAR(float(scaled.max.x - scaled.min.x), scale * float(full.max.x - full.min.x), 4);
        EXPECT_NEAR(float(scaled.max.y - scaled.min.y), scale * float(full.max.y - full.min.y), 3);
    }
}

TEST_F(RenderGlSceneUi, LabelColourIsFadedByTheGroupsAbove) {
    SceneObject& canvas = AddCanvas();
    canvas.AddComponent<OpacityGroup>().SetOpacity(0.5f);
    // Anchors at 0 and 1 with a width of 0 stretch the rect across the whole canvas.
    SceneObject& big = AddRect("Big", canvas, {0, 0.5f}, {1, 0.5f}, {0, 0}, {0, 600});
    AddLabel(big, "I", 500, TextLabel::Alignment::Centre, {1, 1, 0, 1});
    Bitmap image = DrawAndRead();
    Ink ink = FindInk(image, {0, 0, float(viewport.width), float(viewport.height)}, NotBlack);
    ASSERT_GT(ink.count, 0);
    const glm::ivec2 middle = (ink.min + ink.max) / 2;
    EXPECT_TRUE(test::Near(PixelAt(image, middle.x, middle.y), {0.5f, 0.5f, 0, 1}, 1));
}

TEST_F(RenderGlSceneUi, SpriteTagShowsTheGemAfterTheDigit) {
    SceneObject& canvas = AddCanvas();
    SceneObject& money = AddRect("Money", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {800, 200});
    // Red text: the gem keeps its own colours, so red pixels are the digit and green ones the icon.
    TextLabel& label = AddLabel(money, "5<sprite index=0>", 120, TextLabel::Alignment::Centre, {1, 0, 0, 1});
    Bitmap image = DrawAndRead();
    // The sums are done in int, so a channel near 255 plus 60 does not wrap. Pure red fails this
    // test and pure green fails the next, so no pixel counts for both.
    auto green = [](glm::u8vec4 p) { return p.y > 120 && p.y > p.x + 60 && p.y > p.z + 20; };
    auto red = [](glm::u8vec4 p) { return p.x > 120 && p.y < 40 && p.z < 40; };
    const Rect2 rect = label.ScreenRect();
    Ink gem = FindInk(image, rect, green);
    Ink digit = FindInk(image, rect, red);
    ASSERT_GT(gem.count, 200) << "the gem's green";
    ASSERT_GT(digit.count, 100) << "the digit";
    EXPECT_EQ(gem.outside, 0);
    // Strictly greater: the icon and the digit may not share even one column of pixels.
    EXPECT_GT(gem.min.x, digit.max.x) << "the icon follows the digit";
    // As tall as a capital, on the baseline: within the digit's height (the picture has a margin).
    EXPECT_GE(gem.min.y, digit.min.y - 1);
    EXPECT_LE(gem.max.y, digit.max.y + 2);
    EXPECT_GT(gem.max.y - gem.min.y, 0.6f * float(digit.max.y - digit.min.y));
}

TEST_F(RenderGlSceneUi, GemImageKeepsItsShapeInsideItsRect) {
    SceneObject& canvas = AddCanvas();
    SceneObject& icon = AddRect("Icon", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 300});
    auto& picture = icon.AddComponent<Image>();
    picture.sprite = "gem";
    picture.preserveAspect = true;
    Bitmap image = DrawAndRead();
    Ink ink = FindInk(image, picture.ScreenRect(), NotBlack);
    Ink green =
        FindInk(image, picture.ScreenRect(), [](glm::u8vec4 p) { return p.y > p.x + 40 && p.y > p.z; });
    EXPECT_EQ(ink.outside, 0);
    // A square picture in a 300 x 150 pixel rect: at most 150 wide, centred.
    EXPECT_LE(ink.max.x - ink.min.x + 1, 150);
    // The lower bound leaves room for a margin in the picture but catches one drawn far too small.
    EXPECT_GT(ink.max.x - ink.min.x + 1, 100);
    EXPECT_NEAR((ink.min.x + ink.max.x) / 2.0f, viewport.width / 2.0f, 3);
    EXPECT_GT(green.count, ink.count / 2) << "mostly the gem's green";
}

TEST_F(RenderGlSceneUi, SpriteSetFindsPicturesByNameInsideItsFolderOnly) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("oob_sprites_" + std::to_string(getpid()));
    fs::create_directories(folder / "icons");
    Bitmap picture(4, 2);
    std::string error;
    ASSERT_TRUE(WritePng((folder / "icons/wide.png").string(), picture, &error)) << error;
    SpriteSet sprites(folder);
    // The pointers from Find are read after later calls to the set and after the folder is gone,
    // so the set must keep its sprites in place and loaded.
    const Sprite* wide = sprites.Find("icons/wide");
    // The temporary folder holds no picture of this name, so a hit has to come from somewhere
    // else.
    const Sprite* gem = sprites.Find("gem");
    // This path climbs out of the folder and back into it, to a file that does exist. A null
    // result therefore means that the path was refused, not that the picture was missing.
    const bool outside = sprites.Find("../oob_sprites_" + std::to_string(getpid()) + "/icons/wide") != nullptr;
    const bool absent = sprites.Find("absent") != nullptr;
    sprites.SetLabelSprites({"absent", "gem"});
    const auto labelSprites = sprites.LabelSprites();
    // The results are collected first and the folder removed here, so that a failed ASSERT below
    // does not leave it behind.
    fs::remove_all(folder);

    ASSERT_NE(wide, nullptr);
    EXPECT_FLOAT_EQ(wide->Aspect(), 2);
    ASSERT_NE(gem, nullptr);
    EXPECT_FLOAT_EQ(gem->Aspect(), 1);
    EXPECT_FALSE(outside);
    EXPECT_FALSE(absent);
    ASSERT_EQ(labelSprites.size(), 2u) << "a missing name keeps its index";
    EXPECT_EQ(labelSprites[0].texture, nullptr);
    EXPECT_EQ(labelSprites[1].texture, gem->texture);
}

// Anything switched off draws nothing at all: every pixel stays the sky's.
TEST_F(RenderGlSceneUi, SwitchedOffElementsDrawNothing) {
    struct Case {
        const char* name;
        // Applied once the scene is complete, since the changes look up children and components.
        // Null marks the control case, which proves that the same scene does draw when nothing is
        // switched off.
        void (*change)(SceneObject& canvas, SceneObject& panel);
    };
    const Case cases[] = {
        {"all on (control)", nullptr},
        {"panel inactive", [](SceneObject&, SceneObject& panel) { panel.SetActive(false); }},
        {"canvas object inactive", [](SceneObject& canvas, SceneObject&) { canvas.SetActive(false); }},
        {"canvas disabled",
         [](SceneObject& canvas, SceneObject&) { canvas.GetComponent<Canvas>()->SetEnabled(false); }},
        {"opacity zero",
         [](SceneObject&, SceneObject& panel) { panel.GetComponent<OpacityGroup>()->SetOpacity(0); }},
        {"components disabled",
         [](SceneObject&, SceneObject& panel) {
             // Fill and Text, in the order they are created below. Each has only one of the two
             // components, hence the null checks.
             for (SceneObject* o : {&panel.Child(0), &panel.Child(1)}) {
                 if (auto* image = o->GetComponent<Image>()) image->SetEnabled(false);
                 if (auto* label = o->GetComponent<TextLabel>()) label->SetEnabled(false);
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene = std::make_unique<Scene>();
        PlainSky(kBlue);
        SceneObject& canvas = AddCanvas();
        SceneObject& panel = scene->CreateObject("Panel", &canvas);
        panel.AddComponent<OpacityGroup>();
        AddFullScreen("Fill", panel).AddComponent<Image>().colour = {1, 0, 0, 1};
        AddLabel(AddFullScreen("Text", panel), "Level 1", 120);
        if (c.change) c.change(canvas, panel);
        Bitmap image = DrawAndRead();
        const glm::u8vec4 blue(0, 0, 255, 255);
        // Counts pixels that differ from the sky by even one step in a channel, so a barely
        // visible remnant fails the case.
        int other = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) other += image.At(x, y) != blue;
        if (c.change) {
            EXPECT_EQ(other, 0);
        } else {
            EXPECT_GT(other, image.width * image.height / 2);
        }
    }
}

}  // namespace
}  // namespace oob
