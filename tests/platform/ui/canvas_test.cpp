#include "platform/ui/Canvas.h"

#include <gtest/gtest.h>

#include "platform/core/Scene.h"
#include "platform/ui/UIRect.h"

namespace oob {
namespace {

struct RectCase {
    const char* name;
    glm::vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Rect2 expected;  // in reference units from the canvas's lower left
};

// A canvas with a plain grouping object under it (a panel), as the game's screens are built.
class CanvasTest : public ::testing::Test {
protected:
    void SetUp() override {
        Canvas::SetScreenSize(1080, 1920);
        canvasObject = &scene.CreateObject("Canvas");
        canvas = &canvasObject->AddComponent<Canvas>();
        panel = &scene.CreateObject("Panel", canvasObject);
    }
    void TearDown() override {
        Canvas::SetScreenSize(1080, 1920);
        Canvas::SetScreenInsets(0, 0, 0, 0);
    }

    UIRect& Add(const char* name, SceneObject& parent, const RectCase& rectCase) {
        auto& rect = scene.CreateObject(name, &parent).AddComponent<UIRect>();
        rect.anchorMin = rectCase.anchorMin;
        rect.anchorMax = rectCase.anchorMax;
        rect.pivot = rectCase.pivot;
        rect.anchoredPosition = rectCase.anchoredPosition;
        rect.sizeDelta = rectCase.sizeDelta;
        return rect;
    }

    static void ExpectAt(glm::vec2 actual, glm::vec2 expected) {
        EXPECT_NEAR(actual.x, expected.x, 1e-3f);
        EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    }

    static void ExpectRect(const Rect2& actual, const Rect2& expected, const char* what) {
        SCOPED_TRACE(what);
        EXPECT_NEAR(actual.x, expected.x, 1e-3f);
        EXPECT_NEAR(actual.y, expected.y, 1e-3f);
        EXPECT_NEAR(actual.width, expected.width, 1e-3f);
        EXPECT_NEAR(actual.height, expected.height, 1e-3f);
    }

    Scene scene;
    SceneObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
    SceneObject* panel = nullptr;
};

const RectCase kCases[] = {
    {"lower-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 20, 100, 50}},
    {"upper-right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {200, 100}, {870, 1800, 200, 100}},
    {"centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 300}, {390, 810, 300, 300}},
    {"stretched over all", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0, 1080, 1920}},
    {"bottom bar with margins", {0, 0}, {1, 0}, {0.5f, 0}, {0, 40}, {-100, 80}, {50, 40, 980, 80}},
    {"pivot at its top left", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 1}, {0, 0}, {100, 200}, {540, 760, 100, 200}},
};

// Both screens: the reference portrait one, and a landscape window where the canvas is centred.
const struct Screen {
    int width, height;
    Rect2 canvasPixels;
} kScreens[] = {{1080, 1920, {0, 0, 1080, 1920}}, {1920, 1080, {656.25f, 0, 607.5f, 1080}}};

TEST_F(CanvasTest, AnchorsAndPivotPlaceRectsOnScreenAndWorldPositionIsThePivotPixel) {
    for (const Screen& screen : kScreens) {
        Canvas::SetScreenSize(screen.width, screen.height);
        canvas->Layout();
        ExpectRect(canvas->ScreenRect(), screen.canvasPixels, "canvas");
        const float scale = screen.canvasPixels.height / 1920;
        for (const RectCase& rectCase : kCases) {
            SCOPED_TRACE(::testing::Message() << rectCase.name << " at " << screen.width << "x" << screen.height);
            UIRect& rect = Add(rectCase.name, *panel, rectCase);
            canvas->Layout();
            const Rect2 pixels = rect.ScreenRect();
            const Rect2 expected{screen.canvasPixels.x + rectCase.expected.x * scale,
                                 screen.canvasPixels.y + rectCase.expected.y * scale, rectCase.expected.width * scale,
                                 rectCase.expected.height * scale};
            ExpectRect(pixels, expected, "element");
            EXPECT_GE(pixels.x, 0);
            EXPECT_GE(pixels.y, 0);
            EXPECT_LE(pixels.Max().x, screen.width + 1e-3f);
            EXPECT_LE(pixels.Max().y, screen.height + 1e-3f);

            const glm::vec3 world = rect.Object().WorldPosition();
            const glm::vec2 pivotPixel = pixels.Min() + rectCase.pivot * pixels.Size();
            EXPECT_NEAR(world.x, pivotPixel.x, 1e-3f);
            EXPECT_NEAR(world.y, pivotPixel.y, 1e-3f);
            EXPECT_NEAR(world.z, 0, 1e-6f);
            rect.Object().DestroyImmediate();
        }
    }
}

// A long phone (1080x2400, taller than 9:16) and the same with a notch and rounded corners: what is
// anchored to a corner sits in that corner of what the screen leaves, and the centre stays centred.
TEST_F(CanvasTest, OnATallScreenCornersAreTheScreensOwnInsideItsInsets) {
    const struct {
        const char* name;
        glm::vec4 insets;  // top, right, bottom, left
        Rect2 usable;
    } screens[] = {{"no insets", {0, 0, 0, 0}, {0, 0, 1080, 2400}},
                   {"a notch and corners", {120, 20, 60, 20}, {20, 60, 1040, 2220}}};
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.name);
        Canvas::SetScreenSize(1080, 2400);
        Canvas::SetScreenInsets(screen.insets.x, screen.insets.y, screen.insets.z, screen.insets.w);
        UIRect& corner = Add("corner", *panel, kCases[1]);  // upper right, 10 and 20 units in
        UIRect& centre = Add("centre", *panel, kCases[2]);
        canvas->Layout();
        ExpectRect(canvas->ScreenRect(), screen.usable, "canvas");
        const float scale = screen.usable.width / 1080;
        const Rect2 pixels = corner.ScreenRect();
        ExpectAt(pixels.Max(), screen.usable.Max() - glm::vec2(10, 20) * scale);
        ExpectAt(centre.ScreenRect().Min() + centre.ScreenRect().Size() / 2.0f,
                 screen.usable.Min() + screen.usable.Size() / 2.0f);
        corner.Object().DestroyImmediate();
        centre.Object().DestroyImmediate();
    }
}

TEST_F(CanvasTest, NestedRectsAnchorInTheirParentsRect) {
    for (const Screen& screen : kScreens) {
        Canvas::SetScreenSize(screen.width, screen.height);
        UIRect& bar = Add("bar", *panel, kCases[4]);  // 50, 40, 980 x 80
        UIRect& icon =
            Add("icon", bar.Object(), {"", {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-10, 0}, {60, 40}, {}});
        canvas->Layout();
        const float scale = screen.canvasPixels.height / 1920;
        ExpectRect(
            icon.ScreenRect(),
            {screen.canvasPixels.x + 960 * scale, screen.canvasPixels.y + 60 * scale, 60 * scale, 40 * scale},
            "icon");
        bar.Object().DestroyImmediate();
    }
}

TEST_F(CanvasTest, GameplayMovesSurviveLayoutAndAnchorChangesShiftThemOnlyByTheAnchorMove) {
    UIRect& bar = Add("bar", *panel, {"", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 100}, {}});
    UIRect& coin = Add("coin", bar.Object(), {"", {1, 1}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {50, 50}, {}});
    canvas->Layout();
    ExpectAt(glm::vec2(coin.Object().WorldPosition()), glm::vec2(740, 1010));

    coin.Object().SetWorldPosition({300, 400, 0});
    canvas->Layout();
    scene.Frame(1.0 / 60);  // the canvas lays out in its per-frame update too
    ExpectAt(glm::vec2(coin.Object().WorldPosition()), {300, 400});
    ExpectAt(coin.ScreenRect().Centre(), {300, 400});
    // The field follows the move instead of pulling the element back.
    ExpectAt(coin.anchoredPosition, {300 - 740, 400 - 1010});

    // The parent grows 100 to each side: the coin's anchor corner moves right by 100, and so does the coin.
    bar.sizeDelta = {600, 100};
    canvas->Layout();
    ExpectAt(glm::vec2(coin.Object().WorldPosition()), glm::vec2(400, 400));

    // A tween-like local move relative to the parent stays put as well.
    coin.Object().SetLocalPosition(coin.Object().LocalPosition() + glm::vec3(0, 20, 0));
    canvas->Layout();
    ExpectAt(glm::vec2(coin.Object().WorldPosition()), glm::vec2(400, 420));

    // Writing the field places the element by it again.
    coin.anchoredPosition = {0, 0};
    canvas->Layout();
    ExpectAt(glm::vec2(coin.Object().WorldPosition()), glm::vec2(840, 1010));

    // On another screen the element keeps its place on the canvas, scaled.
    Canvas::SetScreenSize(540, 960);
    canvas->Layout();
    ExpectAt(glm::vec2(coin.Object().WorldPosition()), glm::vec2(420, 505));
}

// The canvas keeps the rects it found between layouts; each change to the hierarchy below must
// still reach the next layout.
TEST_F(CanvasTest, LayoutFollowsRectsAddedMovedAndRemovedSinceTheLastOne) {
    SceneObject& plain = scene.CreateObject("Plain", panel);
    SceneObject& otherCanvas = scene.CreateObject("Other");
    otherCanvas.AddComponent<Canvas>();
    UIRect& moved = Add("Moved", otherCanvas, kCases[0]);
    canvas->Layout();

    // A rect component added to an object that was already there.
    auto& added = plain.AddComponent<UIRect>();
    added.anchorMin = added.anchorMax = {1, 1};
    added.anchoredPosition = {-40, -60};
    canvas->Layout();
    ExpectAt(glm::vec2(plain.WorldPosition()), {1040, 1860});

    // A rect moved in from another canvas follows this one's anchors once the field is written.
    moved.Object().SetParent(panel, false);
    moved.anchorMin = moved.anchorMax = {1, 0};
    moved.anchoredPosition = {-10, 10};
    canvas->Layout();
    ExpectAt(glm::vec2(moved.Object().WorldPosition()), {1070, 10});

    // A removed rect is left alone: its object stays where it was when the screen changes.
    plain.RemoveComponent(added);
    scene.Frame(1.0 / 60);  // the removed component's memory goes at the end of the frame
    Canvas::SetScreenSize(540, 960);
    canvas->Layout();
    ExpectAt(glm::vec2(plain.LocalPosition()), {500, 900});
    ExpectAt(glm::vec2(moved.Object().WorldPosition()), {535, 5});
}

TEST_F(CanvasTest, ScreenCentreFromTheTopLeftFindsElementsByName) {
    Add("Centre", *panel, kCases[2]);
    Add("Corner", *panel, {"", {0, 1}, {0, 1}, {0, 1}, {0, 0}, {108, 192}, {}});
    Canvas::SetScreenSize(540, 960);
    canvas->Layout();
    const auto centre = ScreenCentre01(scene, "Centre");
    ASSERT_TRUE(centre.has_value());
    EXPECT_NEAR(centre->x, 0.5f, 1e-6f);
    EXPECT_NEAR(centre->y, 0.5f, 1e-6f);
    const auto corner = ScreenCentre01(scene, "Corner");
    ASSERT_TRUE(corner.has_value());
    EXPECT_NEAR(corner->x, 0.05f, 1e-6f);
    EXPECT_NEAR(corner->y, 0.05f, 1e-6f);
    EXPECT_FALSE(ScreenCentre01(scene, "Nowhere").has_value());
}

}  // namespace
}  // namespace oob
