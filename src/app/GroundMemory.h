// What the autoplayer has seen of the ground under its path. Road and goo stay where they are, so a
// probe that falls on the short line between two earlier ones that saw the same ground is taken as
// read, and only the others are looked at again. Autoplayer::LookAt asks it for every ground probe.
#pragma once

#include <cstdint>
#include <functional>
#include <glm/vec2.hpp>
#include <vector>

namespace oob {

class GroundMemory {
public:
    // What is under the path at one probe: road to run on, goo, or nothing (the water far below).
    enum class Ground : std::uint8_t { None, Road, Pool };

    // Two seen points this close or closer stand for the ground between them...
    static constexpr float kSpan = 0.6f;
    // ...at any point this near the line between them.
    static constexpr float kSlack = 0.08f;
    // A point seen this close to the one asked about stands for it alone (a world standing still).
    static constexpr float kSame = 0.01f;
    // Seen points that lie this far behind the character, or this far off its line ahead, are forgotten.
    static constexpr float kBehind = 1.0f;
    static constexpr float kOffLine = 0.5f;
    static constexpr std::size_t kMostKept = 256;

    // The ground at a point seen from above, as found by look at that point.
    using Look = std::function<Ground(glm::vec2 point)>;

    // Starts a look from feet along ahead (unit length), both seen from above.
    void Begin(glm::vec2 feet, glm::vec2 ahead);
    // The ground at feet + ahead * distance: recalled, or looked at now and remembered.
    Ground At(float distance, const Look& look);
    // A new level: nothing seen before holds.
    void Forget() { _seen.clear(); }

    std::size_t Kept() const { return _seen.size(); }

private:
    struct Seen {
        glm::vec2 point{0};
        Ground ground = Ground::None;
        float along = 0;  // from the feet of the current look, along its line
    };

    std::vector<Seen> _seen;  // in order along the current look's line
    glm::vec2 _feet{0};
    glm::vec2 _ahead{0, 1};
};

}  // namespace oob
