// The built-in player of --autoplay: presses the one pointer as a person would, through the same input
// path. It sees only the screens' buttons, the character's public state (IsOnSurface, VerticalSpeed,
// IsInObleck, IsObleckExitJump) and what ray casts within 15 units ahead of the character show; every
// press rests on a sight at least 0.1 s old, and it presses at most 10 times a second. Game asks it once
// a frame, before the scene's frame, what to do.
#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <glm/vec2.hpp>
#include <optional>
#include <string>

#include "app/AutoplayTutorial.h"
#include "platform/core/Ref.h"
#include "platform/ui/Button.h"

namespace oob {

class Scene;

class Autoplayer {
public:
    static constexpr double kReaction = 0.1;       // a press rests on what was seen this long ago or earlier
    static constexpr double kPressInterval = 0.1;  // at most 10 presses a second
    static constexpr float kReach = 15;            // nothing farther from the character is looked at
    static constexpr int kProbes = 4;              // ground probes ahead, kProbeSpacing apart
    static constexpr float kProbeSpacing = 0.5f;
    static constexpr std::size_t kButtonCount = 3;  // start, next, restart

    // What one look at the screen showed. Later looks (pools, barriers, tutorial lines) add fields here.
    struct Sight {
        double time = 0;
        std::string button;   // a screen button that takes a press now, else empty
        bool runner = false;  // a character is on screen (the rest is read from it)
        bool onSurface = false;
        float verticalSpeed = 0;
        bool inObleck = false;
        bool obleckExitJump = false;
        // Ground under the path ahead at (i + 1) * kProbeSpacing from the character; looked at only while
        // it stands on something, the one time a gap ahead matters.
        std::array<bool, kProbes> ground{};
        AutoplayTutorial::Sight tutorial;  // the tutorial line and whether the world stands still
    };

    struct Action {
        enum class Kind { Tap, Down, Up };
        Kind kind;
        std::string button;               // Tap: the UI object to press
        glm::vec2 position{0.5f, 0.72f};  // Down/Up: where on the screen, 0..1 from the top left
    };

    // One frame: look, remember, and say what to press, if anything. clock is the player's own sense of
    // time (the real time of the frames so far), never a timer of the game.
    std::optional<Action> Frame(Scene& scene, double clock, bool tapPending);

    // Exposed for tests: one look, and the decision from a remembered sight.
    Sight Look(Scene& scene, double clock);
    std::optional<Action> Decide(const Sight& seen, double clock);

    bool Holding() const { return _holding; }

private:
    // Distance to the first missing ground ahead, or none when the road goes on as far as it looks.
    static std::optional<float> GapAhead(const Sight& seen);

    // The screens' buttons once found: the screens live as long as the game, so a name is looked up once.
    std::array<Ref<Button>, kButtonCount> _buttons;
    std::deque<Sight> _seen;
    bool _holding = false;
    double _lastPress = -1e9;
    double _lastAction = -1e9;  // press or release
    std::string _tapped;        // the button pressed last, while it is still on screen
    AutoplayTutorial _tutorial;
};

}  // namespace oob
