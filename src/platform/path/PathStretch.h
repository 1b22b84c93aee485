// Lays a piece (a template one unit long along z: a road segment) along a stretch of a Path when the
// level is built, as many copies as it takes to follow the curve: each copy spans a chord of the
// stretch that stays within `tolerance` of the path, so a bend is a fan of short straight pieces.
// Authored on an object of the level instead of placing segments one by one.
#pragma once

#include <memory>

#include "platform/content/ComponentNeeds.h"
#include "platform/content/FieldOptions.h"
#include "platform/content/Template.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/path/Path.h"

namespace oob {

class PathStretch : public Component {
public:
    using Component::Component;

    static constexpr int kMaxPieces = 256;

    Ref<Path> path;  // empty: the path Path::FindFor finds
    std::shared_ptr<Template> piece;
    float distance = 0;       // where the stretch starts, world units along the path
    float length = 1;         // world units along the path
    float side = 0;           // across the path (the placed frame's x)
    float height = 0;         // up (the placed frame's y)
    float tolerance = 0.02f;  // largest gap between a copy's chord and the path, world units
    // How far each copy reaches past a joint with the next, world units: straight copies meeting at an
    // angle leave a wedge open on the outside of a bend, which the overlap fills. The stretch's own two
    // ends stay where they are.
    float overlap = 0;

    template <class F>
    static void Describe(F& f) {
        f.Field("path", &PathStretch::path);
        f.Field("piece", &PathStretch::piece);
        f.Field("distance", &PathStretch::distance);
        f.Field("length", &PathStretch::length, Range{0.001, 1e5});
        f.Field("side", &PathStretch::side);
        f.Field("height", &PathStretch::height);
        f.Field("tolerance", &PathStretch::tolerance, Range{0.001, 100});
        f.Field("overlap", &PathStretch::overlap, Range{0, 10});
    }
    // How many copies a bend takes is known only once the path is built: the check counts the most.
    static void Needs(ComponentNeeds& n) { n.Copies(&PathStretch::piece, kMaxPieces); }

    // Each copy is built under a holder child that is placed first, so the copy's own creation steps
    // (its colliders) already see it where it lies.
    void OnCreated() override;

    // How many copies the stretch took: at most kMaxPieces.
    int PieceCount() const { return _pieces; }

private:
    int _pieces = 0;
};

}  // namespace oob
