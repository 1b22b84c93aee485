// The built-in player of --autoplay: presses the one pointer as a person would, through the same input
// path. It sees only the screens' buttons, the character's public state (IsOnSurface, VerticalSpeed,
// IsInObleck, IsObleckExitJump), the jump's tuning (as a player learns it) and what ray and sphere casts
// show within 15 units of the character, stopped by anything solid; every press rests on a sight at
// least its reaction time (0.1 s or more) old, and it presses at most 10 times a second. Paced as a
// person (--reaction), each action also comes a random part of a tenth of a second later than it was
// meant to, and the plans aim at the middle of that spread. Game asks it once a frame, before the
// scene's frame, what to do.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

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
    static constexpr int kProbes = 29;             // ground probes ahead, kProbeSpacing apart
    static constexpr float kProbeSpacing = 0.5f;
    static constexpr std::size_t kButtonCount = 3;  // start, next, restart
    static constexpr double kEnjoyWin = 1.5;  // a won level is watched this long before NEXT
    static constexpr double kHumanSpread = 0.1;  // --reaction: each action up to this much late

    // How the player is paced: the age of the sights it acts on, and how late each action may come
    // beyond what it meant (drawn uniformly from the run's random numbers, once per action).
    struct Pace {
        double reaction = kReaction;
        double spread = 0;
        std::uint64_t seed = 1;
    };

    // What a player knows of its own moves: how high a jump rises and in what time, how fast it falls,
    // and how fast the character runs.
    struct JumpModel {
        float height = 0;
        float rise = 0;
        float gravity = 9.81f;
        float run = 0;  // the speed it runs at along the road
        // Ground to ground on the flat.
        double Flight() const;
        // GameData's tuning.
        static JumpModel FromGameData();
    };

    // An action as it was made: when, and the time of the sight it rests on.
    struct Made {
        double clock = 0;
        double sight = 0;
        bool press = false;  // a press (a tap, or the pointer down), else a release
    };

    Autoplayer();
    explicit Autoplayer(Pace pace);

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
        // Where the road first stops ahead, more closely than the probes, and where it comes back.
        std::optional<float> edge;
        std::optional<float> edgeEnd;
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
    const Pace& GetPace() const { return _pace; }
    // Every action so far, in order.
    const std::vector<Made>& Actions() const { return _made; }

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
    bool Quiet(const Sight& seen) const;

    std::optional<Action> Press(double clock);
    std::optional<Action> Tap(double clock);  // a press to climb out of a pool
    std::optional<Action> Release(double clock);
    // The action leaves the hand now: what was noted at its decision moves to this moment.
    std::optional<Action> Emit(const Action& action, double clock, double sight);
    std::optional<Action> DecideHeld(const Sight& seen, double clock);
    // On the ground (landing 0), or in a jump that comes down this far ahead of the sight.
    std::optional<Action> DecideRunning(const Sight& seen, double clock, float landing);
    // Where a jump taken now should come down, from the ground ahead of the sight; offset is how far
    // the character has run since.
    Plan PlanJump(const Sight& seen, float offset) const;
    static Ground GroundAt(const Sight& seen, float distance);
    // Where along a jump at this speed the body is above a barrier reaching top: from, to after take-off.
    std::pair<float, float> OverWindow(float top, float speed) const;
    bool BarrierDue(const Sight& seen, float offset) const;
    // How far the character runs from the sight until an action decided now takes effect.
    float Lead(const Sight& seen, double clock) const;
    // How fast the character runs when an action decided now takes effect.
    float SpeedBy(const Sight& seen, double clock) const;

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
    double _jumpStart = -1e9;  // when the jump of the last press started
    double _landAt = -1e9;     // when that jump comes down, when it is a plain one
    double _landBefore = -1e9; // and the one before it
    // The jump of a press starts now, or when the one in the air comes down: when it comes down.
    void StartJump(double clock);
    // What the press being held is for: how it ends.
    enum class Hold { None, Jump, Snatch, Tap } _hold = Hold::None;
    bool _dived = false;           // the jump in the air ended in a dive
    bool _airborne = false;        // the last sight acted on showed the character off the ground
    double _solidUntil = -1e9;     // when the goo under the character goes soft again, as learnt by playing
    SpeedTrack _track;
    GroundMemory _ground;
    Pace _pace;
    std::mt19937_64 _random;
    JumpModel _jump;
    double _flight = 0;    // of a plain jump, ground to ground: from the model, then as seen
    bool _landed = true;   // the last plain jump was seen coming down
    // An action decided and on its way: it is made at due.
    struct Pending {
        Action action;
        double due = 0;
        double sight = 0;
    };
    std::optional<Pending> _pending;
    std::vector<Made> _made;
};

}  // namespace oob
