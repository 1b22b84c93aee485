// Lays `count` copies of a piece (a coin) along a Path, `spacing` apart from `distance` on, each placed
// and turned as PathPlacement would place it, when the level is built. Authored on a level object (a
// coin row segment) instead of placing the copies one by one.
#pragma once

#include <memory>

#include "platform/content/ComponentNeeds.h"
#include "platform/content/FieldOptions.h"
#include "platform/content/Template.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/path/Path.h"

namespace oob {

class PathRow : public Component {
public:
    using Component::Component;

    static constexpr int kMaxCount = 200;

    Ref<Path> path;  // empty: the path Path::FindFor finds
    std::shared_ptr<Template> piece;
    float distance = 0;  // the first copy, world units along the path
    int count = 1;
    float spacing = 1;  // world units along the path between neighbours
    float side = 0;     // across the path (the placed frame's x)
    float height = 0;   // up (the placed frame's y)

    template <class F>
    static void Describe(F& f) {
        f.Field("path", &PathRow::path);
        f.Field("piece", &PathRow::piece, Required{});
        f.Field("distance", &PathRow::distance, Range{0});
        f.Field("count", &PathRow::count, Range{1, kMaxCount});
        f.Field("spacing", &PathRow::spacing, Range{0.05, 1e4});
        f.Field("side", &PathRow::side);
        f.Field("height", &PathRow::height);
    }
    static void Needs(ComponentNeeds& n) { n.Copies(&PathRow::piece, &PathRow::count, kMaxCount); }

    // Copies past the path's end are not built.
    void OnCreated() override;

    int PieceCount() const { return _pieces; }

private:
    int _pieces = 0;
};

}  // namespace oob
