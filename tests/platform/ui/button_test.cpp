/*
 * Plays short scripts of pointer events and state changes against one button and counts its
 * clicks. Each case builds a new scene in which the button sits under a panel, both with an
 * opacity group, so input can be refused at either level. A step queues its input or changes a
 * flag, then one frame runs, so every step is seen by the button in a frame of its own.
 */
#include "platform/ui/Button.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/UIRect.h"

namespace oob {
namespace {

// One frame of the pointer or of the screen's state, then the frame runs.
enum class Act { Down, Up, Move, Tap, PanelRefuses, ButtonRefuses, Hide, Show, NotInteractable };
// The flag matters only to Down, Up, Move and Tap; left out, the pointer is over the button.
struct Step {
    Act act;
    bool inside = true;
};

struct ClickCase {
    const char* name;
    std::vector<Step> steps;
    int clicks;
};

// The button is 200 x 100 in the middle of a 1080 x 1920 screen.
constexpr glm::vec2 kInside{560, 980};
// The button covers x 440 to 640 and y 910 to 1010, so (560, 980) is on it and this point is well
// clear.
constexpr glm::vec2 kOutside{100, 100};

int CountClicks(const ClickCase& test) {
    Canvas::SetScreenSize(1080, 1920);
    Scene scene;
    auto& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    auto& panel = scene.CreateObject("Panel", &canvas);
    auto& panelGroup = panel.AddComponent<OpacityGroup>();
    auto& object = scene.CreateObject("Button", &panel);
    object.AddComponent<UIRect>().sizeDelta = {200, 100};
    auto& ownGroup = object.AddComponent<OpacityGroup>();
    auto& button = object.AddComponent<Button>();
    int clicks = 0;
    button.onClick.Add([&] { ++clicks; });
    // One frame runs before the first step, so the script starts on a scene that has already been
    // updated.
    scene.Frame(1.0 / 60);

    Input& input = scene.GetInput();
    for (const Step& step : test.steps) {
        const glm::vec2 at = step.inside ? kInside : kOutside;
        switch (step.act) {
            case Act::Down:
                input.PushDown(at);
                break;
            case Act::Up:
                input.PushUp(at);
                break;
            case Act::Move:
                input.PushMove(at);
                break;
            case Act::Tap:
                // Both events go in before the frame runs, so a press and release that arrive
                // together must still count as a click.
                input.PushDown(at);
                input.PushUp(at);
                break;
            case Act::PanelRefuses:
                panelGroup.SetBlocksInput(false);
                break;
            case Act::ButtonRefuses:
                ownGroup.SetBlocksInput(false);
                break;
            case Act::Hide:
                object.SetActive(false);
                break;
            case Act::Show:
                object.SetActive(true);
                break;
            case Act::NotInteractable:
                button.interactable = false;
                break;
        }
        scene.Frame(1.0 / 60);
    }
    return clicks;
}

// A click needs the whole sequence to hold: refusing input or hiding the button after the press
// cancels it, even if the button is shown again before the release. Dragging out and back does not
// cancel it.
TEST(Button, ClicksOnlyWhenPressedAndReleasedOverItWhileItsGroupsTakeInput) {
    using enum Act;
    const ClickCase cases[] = {
        {"press and release inside", {{Down}, {Up}}, 1},
        {"tap within one frame", {{Tap}}, 1},
        {"two clicks", {{Down}, {Up}, {Down}, {Up}}, 2},
        {"dragged out and back before release", {{Down}, {Move, false}, {Up}}, 1},
        {"released outside", {{Down}, {Up, false}}, 0},
        {"pressed outside", {{Down, false}, {Up}}, 0},
        {"panel group refuses input", {{PanelRefuses}, {Down}, {Up}}, 0},
        {"panel group refuses before the release", {{Down}, {PanelRefuses}, {Up}}, 0},
        {"own group refuses input", {{ButtonRefuses}, {Tap}}, 0},
        {"not interactable", {{NotInteractable}, {Down}, {Up}}, 0},
        {"pressed while hidden, released once shown", {{Hide}, {Down}, {Show}, {Up}}, 0},
        {"hidden between press and release", {{Down}, {Hide}, {Show}, {Up}}, 0},
    };
    for (const ClickCase& test : cases) EXPECT_EQ(CountClicks(test), test.clicks) << test.name;
}

}  // namespace
}  // namespace oob
