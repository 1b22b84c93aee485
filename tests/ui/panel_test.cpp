/*
 * Checks how a panel shows and hides itself: its active state, input blocking, opacity and scale.
 * Each test builds a bare scene with one panel and steps it in sixtieths of a second, so fade
 * progress depends only on the number of frames run.
 */
#include "platform/core/Scene.h"
#include "ui/Panel.h"

#include <gtest/gtest.h>

namespace oob {
namespace {

constexpr double kFrame = 1.0 / 60;

struct PanelFixture {
    Scene scene;
    Panel* panel;
    OpacityGroup* group;
    explicit PanelFixture(bool hideOnStart, float opacity = 1) {
        auto& object = scene.CreateObject("panel");
        group = &object.AddComponent<OpacityGroup>();
        group->SetOpacity(opacity);
        panel = &object.AddComponent<Panel>();
        // Set after the component is added but before the first frame, which is when the panel
        // applies it.
        panel->_hideOnStart = hideOnStart;
        scene.Frame(kFrame);
    }
    void Run(double seconds) {
        // Rounded, because a quotient such as 0.05 / kFrame may land just below 3 and truncation
        // would lose a frame.
        for (int i = 0, n = static_cast<int>(std::lround(seconds / kFrame)); i < n; ++i) scene.Frame(kFrame);
    }
    bool On() const { return panel->Object().ActiveSelf(); }
};

TEST(Panel, FirstEnabledTakesInitialVisibilityWithoutTouchingOpacity) {
    PanelFixture hidden(true, 0.7f);
    EXPECT_FALSE(hidden.On());
    EXPECT_FALSE(hidden.group->BlocksInput());
    EXPECT_FLOAT_EQ(hidden.group->Opacity(), 0.7f);
    PanelFixture shown(false, 0.7f);
    EXPECT_TRUE(shown.On());
    EXPECT_TRUE(shown.group->BlocksInput());
    EXPECT_FLOAT_EQ(shown.group->Opacity(), 0.7f);
}

TEST(Panel, ShowRaisesBeforeFadeThenFadesInOverAnimDuration) {
    PanelFixture f(true);
    f.panel->Object().SetLocalScale(glm::vec3(0.5f));
    // No real opacity is -1, so a handler that never ran fails the check below.
    float opacityInHandler = -1;
    bool activeInHandler = false;
    f.panel->onPanelShow.Add([&] {
        opacityInHandler = f.group->Opacity();
        activeInHandler = f.On();
    });
    f.panel->ShowPanel();
    EXPECT_TRUE(activeInHandler);
    EXPECT_FLOAT_EQ(opacityInHandler, 1.0f) << "handlers run before the opacity is set to 0";
    EXPECT_FLOAT_EQ(f.group->Opacity(), 0.0f);
    EXPECT_TRUE(f.group->BlocksInput());
    f.Run(0.1);
    EXPECT_GT(f.group->Opacity(), 0.0f);
    EXPECT_LT(f.group->Opacity(), 1.0f);
    EXPECT_GT(f.panel->Object().LocalScale().x, 0.5f);
    // 6 frames and now 9 more make 15, or 0.25 s, by which time the fade must be complete.
    f.Run(0.15);
    EXPECT_FLOAT_EQ(f.group->Opacity(), 1.0f);
    EXPECT_FLOAT_EQ(f.panel->Object().LocalScale().x, 1.0f);
}

TEST(Panel, HideStopsInputAtOnceFadesFromOneAndSwitchesOffAfterAnimDuration) {
    PanelFixture f(false, 0.3f);
    // Away from 1, so that the reset done by HidePanel is visible.
    f.panel->Object().SetLocalScale(glm::vec3(2));
    f.panel->HidePanel();
    EXPECT_FALSE(f.group->BlocksInput());
    EXPECT_FLOAT_EQ(f.panel->Object().LocalScale().x, 1.0f);
    f.Run(1.0 / 60);
    EXPECT_GT(f.group->Opacity(), 0.8f) << "the fade starts at 1 whatever the opacity was";
    // 13 frames in, about 0.217 s, the panel is still on; three more make 0.267 s and it must be
    // off.
    f.Run(0.2);
    EXPECT_TRUE(f.On());
    f.Run(0.05);
    EXPECT_FALSE(f.On());
    EXPECT_FLOAT_EQ(f.group->Opacity(), 0.0f);
}

TEST(Panel, HideDuringFadeInRestartsAtOne) {
    PanelFixture f(true);
    f.panel->ShowPanel();
    f.Run(0.05);
    f.panel->HidePanel();
    f.Run(1.0 / 60);
    // Only three frames of fade-in had run, so an opacity this high shows that hiding starts from
    // 1 and not from the value reached.
    EXPECT_GT(f.group->Opacity(), 0.8f);
    f.Run(0.3);
    EXPECT_FALSE(f.On());
}

TEST(Panel, ShowDuringFadeOutStaysVisible) {
    // Without the kill a quick fail, restart, start left the in-game display switched off.
    PanelFixture f(false);
    f.panel->HidePanel();
    f.Run(0.1);
    f.panel->ShowPanel();
    // Runs well past the moment when the interrupted fade-out would have switched the panel off.
    f.Run(1.0);
    EXPECT_TRUE(f.On());
    EXPECT_FLOAT_EQ(f.group->Opacity(), 1.0f);
    EXPECT_TRUE(f.group->BlocksInput());
}

TEST(Panel, FadesRunInGameTime) {
    PanelFixture f(true);
    f.scene.GetTime().timeScale = 0;
    f.panel->ShowPanel();
    f.Run(1.0);
    // ShowPanel sets the opacity to 0 at once, and with time stopped the fade never lifts it.
    EXPECT_FLOAT_EQ(f.group->Opacity(), 0.0f);
}

}  // namespace
}  // namespace oob
