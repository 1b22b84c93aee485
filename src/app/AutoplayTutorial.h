// What the built-in player makes of the tutorials: it reads the tutorial line on the screen and sees
// whether the world stands still; when the jump prompt is up over a frozen world it holds the pointer
// until the world has woken and the jump has had time to charge its slam, then lets go. Autoplayer
// fills the sight in each look and asks Decide with a sight at least its reaction time old.
#pragma once

#include <glm/vec3.hpp>
#include <optional>
#include <string>

#include "platform/core/Ref.h"
#include "platform/ui/TextLabel.h"

namespace oob {

class Scene;

class AutoplayTutorial {
public:
    // Nothing seen moving for this long is a frozen world (a slow-down still moves within it).
    static constexpr double kStillFor = 0.3;
    // A hold that has not woken the world by then is let go and tried again.
    static constexpr double kGiveUp = 1.5;
    // After the world wakes, the hold lasts this long: the jump rises and its slam charges.
    static constexpr double kSlamAfterWake = 0.75;

    struct Sight {
        std::string prompt;   // the tutorial line as shown, empty while it is hidden or shrunk away
        double stillFor = 0;  // how long the character had not moved at this look (0 before it first ran)
    };

    enum class Want { Hold, Release };

    // One look; position is the character's, absent when there is none.
    Sight Look(Scene& scene, double clock, std::optional<glm::vec3> position);
    // What the tutorial asks of the pointer now, or nothing when the ordinary play decides.
    std::optional<Want> Decide(const Sight& seen, bool buttonShown, bool holding, double clock);

private:
    Ref<TextLabel> _line;
    bool _moved = false;  // the character has run since the level was built
    std::optional<glm::vec3> _lastPosition;
    double _movedAt = 0;
    enum class Phase { None, Holding, Woken } _phase = Phase::None;
    double _since = 0;  // when the current phase began
};

}  // namespace oob
