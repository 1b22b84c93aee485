/*
 * Divides the stretch into equal path distances, raising the number of parts until their chords
 * fit the curve, then builds a holder for each chord and instantiates the piece under it.
 */
#include "platform/path/PathStretch.h"

#include <fmt/format.h>

#include <algorithm>
#include <glm/geometric.hpp>

#include "platform/content/Content.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

namespace oob {
namespace {

// Largest distance between the path and the chord from a to b, looked at in a few places between.
float ChordGap(const Path& path, double a, double b) {
    // Compares equal fractions of path distance and chord, so uneven progress along the chord
    // counts as gap too, not just sideways distance.
    const glm::vec3 from = path.SampleAtDistance(a).position, to = path.SampleAtDistance(b).position;
    float gap = 0;
    for (int k = 1; k < 8; ++k) {
        const float t = static_cast<float>(k) / 8;
        const glm::vec3 onPath = path.SampleAtDistance(a + (b - a) * t).position;
        gap = std::max(gap, glm::length(onPath - glm::mix(from, to, t)));
    }
    return gap;
}

}  // namespace

void PathStretch::OnCreated() {
    Path* target = path ? path.Get() : Path::FindFor(Object());
    if (!target || !piece || !Content::HasCurrent()) return;
    // A stretch of 10 from 95 on a path of 100 covers 95..100.
    const double start = distance, end = std::min<double>(distance + length, target->Length());
    if (end <= start) return;
    int count = 1;
    // If no smaller count fits, the loop ends at kMaxPieces, which is used untested.
    for (; count < kMaxPieces; ++count) {
        const double step = (end - start) / count;
        bool close = true;
        for (int i = 0; i < count && close; ++i)
            close = ChordGap(*target, start + step * i, start + step * (i + 1)) <= tolerance;
        if (close) break;
    }
    _pieces = count;
    const double step = (end - start) / count;
    for (int i = 0; i < count; ++i) {
        const PathSample a = target->SampleAtDistance(start + step * i);
        const PathSample b = target->SampleAtDistance(start + step * (i + 1));
        PathSample frame = a;
        const glm::vec3 chord = b.position - a.position;
        const float chordLength = glm::length(chord);
        // Coinciding ends give no direction, so the path's own at a stays.
        if (chordLength > 1e-6f) frame.forward = chord / chordLength;
        const glm::quat rotation = frame.Rotation();
        // With a chord of 4 and overlap 0.2, the first of several copies is 4.2 long and its
        // centre moves 0.1 forward, which keeps its rear end at the stretch's start.
        const float back = i > 0 ? overlap : 0, ahead = i + 1 < count ? overlap : 0;
        SceneObject& holder = GetScene().CreateObject(fmt::format("{} {}", Object().Name(), i), &Object());
        holder.SetWorldPosition(0.5f * (a.position + b.position) + 0.5f * (ahead - back) * frame.forward +
                                rotation * glm::vec3(side, height, 0));
        holder.SetWorldRotation(rotation);
        holder.SetLocalScale({1, 1, chordLength + back + ahead});
        Content::Current().Instantiate(*piece, &holder);
    }
}

}  // namespace oob
