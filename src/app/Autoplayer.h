// The built-in player of --autoplay: presses the one pointer as a person would, through the same input
// path. It sees only the screens' buttons, the character's public state (IsOnSurface, VerticalSpeed,
// IsInObleck, IsObleckExitJump) and what ray casts within 15 units ahead of the character show; every
// press rests on a sight at least 0.1 s old, and it presses at most 10 times a second. Game asks it once
// a frame, before the scene's frame, what to do.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <optional>
#include <string>
#include <utility>

#include "app/AutoplayTutorial.h"
#include "app/GroundMemory.h"
#include "platform/core/Ref.h"
#include "platform/ui/Button.h"

namespace oob {

class Scene;
class PlayerLifecycle;
class PlayerPhysics;

class Autoplayer {
public:
    static constexpr double kReaction = 0.1;       // a press rests on what was seen this long ago or earlier
    static constexpr double kPressInterval = 0.1;  // at most 10 presses a second
    static constexpr float kReach = 15;            // nothing farther from the character is looked at
    static constexpr int kProbes = 30;             // ground probes ahead, kProbeSpacing apart
    static constexpr float kProbeSpacing = 0.5f;
    static constexpr std::size_t kButtonCount = 3;  // start, next, restart
    static constexpr double kEnjoyWin = 1.5;  // a won level is watched this long before NEXT

    using Ground = GroundMemory::Ground;

    // The character's speed along the ground from its recent looks. The body moves in fixed steps that
    // frames of uneven length do not match, so a short span can hold one step more or fewer than its
    // time: taken over kWindow, that error stays within a few per cent.
    class SpeedTrack {
    public:
        static constexpr double kWindow = 0.3;
        // A look at clock, with the feet where they were seen; the speed so far (0 until two looks).
        float Add(double clock, glm::vec3 feet);
        void Clear() { _looks.clear(); }

    private:
        std::deque<std::pair<double, glm::vec3>> _looks;
    };

    // Something ahead that knocks the character over: how far its nearest and farthest parts are, and
    // about how high it reaches.
    struct Barrier {
        float near = 0;
        float far = 0;
        float top = 0;
    };

    // What one look at the screen showed. Later looks (tutorial lines, new obstacles) add fields here.
    struct Sight {
        double time = 0;
        std::string button;   // a screen button that takes a press now, else empty
        bool runner = false;  // a character is on screen (the rest is read from it)
        bool onSurface = false;
        float verticalSpeed = 0;
        bool inObleck = false;
        bool obleckExitJump = false;
        glm::vec3 position{0};  // of the character's feet
        float speed = 0;        // along the ground, from this look and the one before
        Ground under = Ground::Road;
        // Ground under the path ahead at (i + 1) * kProbeSpacing from the character.
        std::array<Ground, kProbes> ground{};
        std::optional<Barrier> barrier;
        std::optional<float> pane;     // how far ahead a glass pane stands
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
    // How a held jump is to end: let go at the top, or dive once it has carried this far.
    struct Plan {
        bool snatch = false;
        float diveAt = 0;   // ground travelled since the take-off
        bool safe = false;  // it comes down on road or goo; else it is the best of bad choices
        glm::vec3 from{0};  // where the sight the jump rests on saw the character
        float offset = 0;   // how far it had run since that sight when it pressed
    };

    // A look; with mayGlance, one that follows a quiet sight on open road takes in only the character and
    // what is under it, and says so in glanced (such a sight is not kept).
    Sight LookAt(Scene& scene, double clock, bool mayGlance, bool& glanced);
    // Nothing in this sight is close enough to be acted on within the next couple of looks.
    static bool Quiet(const Sight& seen);

    std::optional<Action> Press(double clock);
    std::optional<Action> Release(double clock);
    std::optional<Action> DecideHeld(const Sight& seen, double clock);
    std::optional<Action> DecideRunning(const Sight& seen, double clock);
    // Where a jump taken now should come down, from the ground ahead of the sight; offset is how far
    // the character has run since.
    static Plan PlanJump(const Sight& seen, float offset);
    static Ground GroundAt(const Sight& seen, float distance);
    // Where along a jump at this speed the body is above a barrier reaching top: from, to after take-off.
    static std::pair<float, float> OverWindow(float top, float speed);
    static bool BarrierDue(const Sight& seen, float offset);

    // The screens' buttons once found: the screens live as long as the game, so a name is looked up once.
    std::array<Ref<Button>, kButtonCount> _buttons;
    std::deque<Sight> _seen;
    bool _glancedLast = false;  // the last frame's look was a glance: this one looks in full
    bool _holding = false;
    double _lastPress = -1e9;
    double _lastAction = -1e9;  // press or release
    std::string _tapped;        // the button pressed last, while it is still on screen
    std::string _shown;         // the button on screen in the last sight, and since when
    double _shownSince = 0;
    AutoplayTutorial _tutorial;
    Ref<PlayerLifecycle> _runner;  // the character of the level being played
    Ref<PlayerPhysics> _body;      // and its body
    Plan _plan;
    bool _dived = false;           // the jump in the air ended in a dive
    bool _airborne = false;        // the last sight acted on showed the character off the ground
    double _solidUntil = -1e9;     // when the goo under the character goes soft again, as learnt by playing
    SpeedTrack _track;
    GroundMemory _ground;
};

}  // namespace oob
