/*
 * Checks how label text is split into text and sprite runs, and what sizes and opacities labels
 * and images report for drawing. Parsing is tested on plain strings first, then through a label
 * whose text changes. The drawing tests build small canvases and depend on the screen size, which
 * is shared by all canvases.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UIRect.h"

namespace oob {

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TextLabel and not move into the unnamed one below.
void PrintTo(const TextLabel::Run& run, std::ostream* out) {
    if (run.IsSprite()) {
        *out << "sprite " << run.sprite;
    } else {
        *out << '"' << run.text << '"';
    }
}

namespace {

using LabelRun = TextLabel::Run;
// A sprite index of -1 marks a text run; a sprite run has empty text instead.
LabelRun T(const char* text) { return {text, -1}; }
LabelRun S(int index) { return {{}, index}; }

// A tag that does not parse stays in the text whole, as with a missing number, a missing bracket
// or a negative index. Neighbouring text is kept to the last space, and other markup passes
// through unchanged.
TEST(TextLabel, SpriteTagsBecomeSpriteRunsAndMalformedTagsStayText) {
    const struct {
        const char* text;
        std::vector<LabelRun> runs;
    } cases[] = {
        {"12<sprite index=0>", {T("12"), S(0)}},
        {"<sprite index=3>x", {S(3), T("x")}},
        {"bad <sprite index=>", {T("bad <sprite index=>")}},
        {"plain", {T("plain")}},
        {"", {}},
        {"<sprite=2>", {S(2)}},
        {"a<sprite=1><sprite index=12>b", {T("a"), S(1), S(12), T("b")}},
        {"<sprite index=\"4\"> quoted", {S(4), T(" quoted")}},
        {"<sprite index=5", {T("<sprite index=5")}},
        {"<spriteindex=5>", {T("<spriteindex=5>")}},
        {"<sprite index=-1>", {T("<sprite index=-1>")}},
        {"<sprite index=7 >", {S(7)}},
        {"x < y <sprite=1>", {T("x < y "), S(1)}},
        {"<b>bold</b>", {T("<b>bold</b>")}},
        {"Ünïcode <sprite=0> ✓", {T("Ünïcode "), S(0), T(" ✓")}},
    };
    for (const auto& test : cases) EXPECT_EQ(TextLabel::Parse(test.text), test.runs) << test.text;
}

TEST(TextLabel, RunsFollowTheTextHoweverItIsSet) {
    Scene scene;
    auto& label = scene.CreateObject("Label").AddComponent<TextLabel>();
    label.SetText("1<sprite=0>");
    EXPECT_EQ(label.Runs(), (std::vector<LabelRun>{T("1"), S(0)}));
    // Writes the field without going through SetText, so Runs has to notice the change itself and
    // not return the earlier split.
    label.text = "Level 2";  // as the content loader writes it
    EXPECT_EQ(label.Runs(), (std::vector<LabelRun>{T("Level 2")}));
    label.SetText("");
    EXPECT_TRUE(label.Runs().empty());
}

TEST(TextLabel, RendererReadsPixelSizeAndNestedOpacity) {
    Canvas::SetScreenSize(540, 960);
    Scene scene;
    auto& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    auto& panel = scene.CreateObject("Panel", &canvas);
    panel.AddComponent<OpacityGroup>().SetOpacity(0.5f);
    auto& object = scene.CreateObject("Label", &panel);
    object.AddComponent<OpacityGroup>().SetOpacity(0.5f);
    auto& label = object.AddComponent<TextLabel>();
    label.fontSize = 80;
    // The screen is half of 1080 x 1920 each way, so 80 becomes 40 pixels. Opacities multiply down
    // the tree: 0.5 x 0.5 = 0.25.
    EXPECT_FLOAT_EQ(label.PixelFontSize(), 40);
    EXPECT_FLOAT_EQ(label.EffectiveOpacity(), 0.25f);
    // Puts the shared screen size back for tests that run later in the same process.
    Canvas::SetScreenSize(1080, 1920);
}

TEST(Image, PreserveAspectFitsThePictureCentredInTheRect) {
    Canvas::SetScreenSize(1080, 1920);
    Scene scene;
    auto& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    auto& object = scene.CreateObject("Image", &canvas);
    object.AddComponent<UIRect>().sizeDelta = {200, 100};  // 440..640 x 910..1010
    auto& image = object.AddComponent<Image>();
    EXPECT_EQ(image.DrawRect(1), (Rect2{440, 910, 200, 100}));
    image.preserveAspect = true;
    // The argument is width over height. A square picture is limited by the height of 100, leaving
    // 50 on each side, so x is 490. At 4 the width of 200 limits it: the height is 50 and y moves
    // up 25 to 935.
    EXPECT_EQ(image.DrawRect(1), (Rect2{490, 910, 100, 100}));
    EXPECT_EQ(image.DrawRect(4), (Rect2{440, 935, 200, 50}));
}

}  // namespace
}  // namespace oob
