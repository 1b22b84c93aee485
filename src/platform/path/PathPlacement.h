// Puts its object on a Path by distance when the level is built, so reshaping the path keeps the
// layout: road segments, gaps, pools, the finish. Authored on level pieces instead of a position.
// Placed with the sample's yaw and pitch; offsets are in that frame (x sideways, y up).
#pragma once

#include "platform/content/FieldOptions.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/path/Path.h"

namespace oob {

class PathPlacement : public Component {
public:
    using Component::Component;

    // Empty: the path Path::FindFor finds.
    Ref<Path> path;
    float distance = 0;    // world units along the path from its start to the piece (or its stretch)
    bool fromEnd = false;  // distance counts back from the path's end to the piece (or its stretch's far end)
    float side = 0;        // along the placed frame's x
    float height = 0;      // along the placed frame's y
    // > 0: the piece spans distance..distance + length. It is placed at the middle of the chord between
    // the two ends, turned along that chord, and its local z scale becomes the chord's length (author
    // such pieces one unit long along z). Long pieces on tight curves cut the corner: author several.
    float length = 0;

    template <class F>
    static void Describe(F& f) {
        f.Field("path", &PathPlacement::path);
        f.Field("distance", &PathPlacement::distance);
        f.Field("fromEnd", &PathPlacement::fromEnd);
        f.Field("side", &PathPlacement::side);
        f.Field("height", &PathPlacement::height);
        f.Field("length", &PathPlacement::length, Range{0});
    }

    // Before every other creation step of the build, so colliders made then see the placed object.
    int CreationOrder() const override { return -1000; }
    void OnCreated() override { Place(); }
    // Again now, after the path changed (Path::Rebuild first).
    void Place();
};

}  // namespace oob
