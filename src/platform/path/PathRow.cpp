/*
 * Builds a row of child holders along the path, each with one instance of the piece inside.
 */
#include "platform/path/PathRow.h"

#include <fmt/format.h>

#include "platform/content/Content.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

namespace oob {

void PathRow::OnCreated() {
    Path* target = path ? path.Get() : Path::FindFor(Object());
    if (!target || !piece || !Content::HasCurrent()) return;
    for (int i = 0; i < count; ++i) {
        const double at = distance + static_cast<double>(spacing) * i;
        // Copies run forward, so the first one past the end stops the row: distance 2 and spacing
        // 3 on a path of 10 give 2, 5 and 8.
        if (at > target->Length()) break;
        const PathSample sample = target->SampleAtDistance(at);
        const glm::quat rotation = sample.Rotation();
        SceneObject& holder = GetScene().CreateObject(fmt::format("{} {}", Object().Name(), i), &Object());
        holder.SetWorldPosition(sample.position + rotation * glm::vec3(side, height, 0));
        holder.SetWorldRotation(rotation);
        // The holder is already placed, so the copy's creation steps see its final pose.
        Content::Current().Instantiate(*piece, &holder);
        ++_pieces;
    }
}

}  // namespace oob
