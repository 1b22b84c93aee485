/*
 * Feeds hand-made SDL events to an EventTranslator and compares the window events that come out,
 * without opening a window. Small builders fill in the SDL structs, and each Scenario pairs an
 * input sequence with the full output expected from it. One parameterised test runs every scenario
 * with its own translator, because presses, the leading finger and the last pointer position carry
 * over from one event to the next. The order of events within a scenario therefore matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/EventTranslator.h"

namespace oob {
namespace {

// Mouse events count in these units, so x = 135 becomes 135 / 540 = 0.25 and y = 720 becomes 720 /
// 960 = 0.75.
constexpr glm::ivec2 kWindow{540, 960};
constexpr glm::ivec2 kDrawable{1080, 1920};  // a high-DPI screen: twice the pixels

// The braces zero the whole event, so fields not set here are well defined. Passing
// SDL_TOUCH_MOUSEID as which marks a mouse event that SDL made up from a touch.
SDL_Event MouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event MouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// SDL gives finger positions already scaled to 0..1, so unlike the mouse builders this one takes
// fractions and not window units.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// A non-zero repeat marks the key-downs sent while a key is held, which must not count as new
// presses.
SDL_Event Key(Uint32 type, SDL_Keycode key, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    e.key.repeat = repeat;
    return e;
}

SDL_Event WindowChange(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

using K = WindowEventKind;

// The position matters only for pointer kinds; the others leave it at zero and it is not compared.
struct Expected {
    K kind;
    glm::vec2 position{0, 0};
};

// The name becomes part of the test's name, so it must be unique and made of letters and digits,
// without spaces.
struct Scenario {
    std::string name;
    std::vector<SDL_Event> input;
    std::vector<Expected> output;
};

// Turns a kind into text so that a failure prints a name. The table is indexed by the enum's
// value, so it must follow WindowEventKind's order and gain an entry with each new kind, or the
// lookup reads past its end.
std::string Describe(K kind) {
    const char* names[] = {"PointerDown", "PointerUp", "PointerMove",   "KeyEscape",
                           "KeyF11",      "KeyF12",    "FocusLost",     "FocusGained",
                           "Minimised",   "Restored",  "QuitRequested", "Resized",
                           "KeyM"};
    return names[int(kind)];
}

class WindowEvents : public ::testing::TestWithParam<Scenario> {};

TEST_P(WindowEvents, ProducesTheExpectedEvents) {
    const Scenario& scenario = GetParam();
    EventTranslator translator;
    std::vector<WindowEvent> events;
    // Translate appends to the list, so an ignored input simply adds nothing and the outputs of
    // the whole sequence pile up in order.
    for (const SDL_Event& e : scenario.input) translator.Translate(e, kWindow, kDrawable, events);

    // This must stop the test on a mismatch, because the loop indexes both lists with the same i.
    ASSERT_EQ(events.size(), scenario.output.size());
    for (size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE("event " + std::to_string(i));
        EXPECT_EQ(Describe(events[i].kind), Describe(scenario.output[i].kind));
        bool pointer = events[i].kind == K::PointerDown || events[i].kind == K::PointerUp ||
                       events[i].kind == K::PointerMove;
        if (pointer) {
            EXPECT_NEAR(events[i].position.x, scenario.output[i].position.x, 1e-6f);
            EXPECT_NEAR(events[i].position.y, scenario.output[i].position.y, 1e-6f);
        }
        if (events[i].kind == K::Resized) {
            // The reported size is the drawable's 1080 x 1920 in pixels and not the window's 540 x
            // 960.
            EXPECT_EQ(events[i].size, kDrawable);
        }
    }
}

// Some outputs are shorter than their inputs on purpose. With two sources holding, the mouse press
// gives PointerDown, Space adds nothing, the mouse release is silent because Space still holds,
// and only Space's release gives PointerUp. In the clamping case -20 / 540 falls below 0 and 2000
// / 960 is about 2.08, so the result is (0, 1). In the last scenario the A key gives no event, so
// eleven inputs make ten outputs.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, WindowEvents,
    ::testing::Values(
        Scenario{"LeftButtonInWindowPointsFromTopLeft",
                 {MouseButton(SDL_MOUSEBUTTONDOWN, 135, 720), MouseMotion(270, 480),
                  MouseButton(SDL_MOUSEBUTTONUP, 540, 960)},
                 {{K::PointerDown, {0.25f, 0.75f}}, {K::PointerMove, {0.5f, 0.5f}}, {K::PointerUp, {1, 1}}}},
        Scenario{"OtherButtonsAndTouchMouseAreIgnored",
                 {MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT),
                  MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
                  MouseMotion(20, 20, SDL_TOUCH_MOUSEID)},
                 {}},
        Scenario{"PositionsOutsideTheWindowAreClamped",
                 {MouseButton(SDL_MOUSEBUTTONDOWN, -20, 2000)},
                 {{K::PointerDown, {0, 1}}}},
        Scenario{
            "OnlyTheFirstFingerCounts",
            {Finger(SDL_FINGERDOWN, 7, 0.2f, 0.3f), Finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f),
             Finger(SDL_FINGERMOTION, 8, 0.8f, 0.8f), Finger(SDL_FINGERMOTION, 7, 0.25f, 0.35f),
             Finger(SDL_FINGERUP, 8, 0.8f, 0.8f), Finger(SDL_FINGERUP, 7, 0.3f, 0.4f)},
            {{K::PointerDown, {0.2f, 0.3f}}, {K::PointerMove, {0.25f, 0.35f}}, {K::PointerUp, {0.3f, 0.4f}}}},
        Scenario{
            "ALaterFingerLeadsOnceTheFirstIsUp",
            {Finger(SDL_FINGERDOWN, 1, 0.1f, 0.1f), Finger(SDL_FINGERUP, 1, 0.1f, 0.1f),
             Finger(SDL_FINGERDOWN, 2, 0.6f, 0.6f)},
            {{K::PointerDown, {0.1f, 0.1f}}, {K::PointerUp, {0.1f, 0.1f}}, {K::PointerDown, {0.6f, 0.6f}}}},
        Scenario{"SpacePressesAtTheLastPointerPosition",
                 {MouseMotion(135, 240), Key(SDL_KEYDOWN, SDLK_SPACE), Key(SDL_KEYDOWN, SDLK_SPACE, 1),
                  Key(SDL_KEYUP, SDLK_SPACE)},
                 {{K::PointerMove, {0.25f, 0.25f}},
                  {K::PointerDown, {0.25f, 0.25f}},
                  {K::PointerUp, {0.25f, 0.25f}}}},
        Scenario{"SpaceBeforeAnyPointerPressesTheCentre",
                 {Key(SDL_KEYDOWN, SDLK_SPACE), Key(SDL_KEYUP, SDLK_SPACE)},
                 {{K::PointerDown, {0.5f, 0.5f}}, {K::PointerUp, {0.5f, 0.5f}}}},
        Scenario{"TwoSourcesHoldingMakeOnePress",
                 {MouseButton(SDL_MOUSEBUTTONDOWN, 270, 480), Key(SDL_KEYDOWN, SDLK_SPACE),
                  MouseButton(SDL_MOUSEBUTTONUP, 270, 480), Key(SDL_KEYUP, SDLK_SPACE)},
                 {{K::PointerDown, {0.5f, 0.5f}}, {K::PointerUp, {0.5f, 0.5f}}}},
        Scenario{"AReleaseWithoutAPressIsDropped",
                 {MouseButton(SDL_MOUSEBUTTONUP, 270, 480), Key(SDL_KEYUP, SDLK_SPACE)},
                 {}},
        Scenario{"KeysWindowChangesAndQuit",
                 {Key(SDL_KEYDOWN, SDLK_ESCAPE), Key(SDL_KEYDOWN, SDLK_F11), Key(SDL_KEYDOWN, SDLK_F12),
                  Key(SDL_KEYDOWN, SDLK_a), Key(SDL_KEYDOWN, SDLK_m), WindowChange(SDL_WINDOWEVENT_FOCUS_LOST),
                  WindowChange(SDL_WINDOWEVENT_MINIMIZED), WindowChange(SDL_WINDOWEVENT_RESTORED),
                  WindowChange(SDL_WINDOWEVENT_FOCUS_GAINED), WindowChange(SDL_WINDOWEVENT_SIZE_CHANGED),
                  SDL_Event{SDL_QUIT}},
                 {{K::KeyEscape},
                  {K::KeyF11},
                  {K::KeyF12},
                  {K::KeyM},
                  {K::FocusLost},
                  {K::Minimised},
                  {K::Restored},
                  {K::FocusGained},
                  {K::Resized},
                  {K::QuitRequested}}}),
    [](const ::testing::TestParamInfo<Scenario>& info) { return info.param.name; });

}  // namespace
}  // namespace oob
