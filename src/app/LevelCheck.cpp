#include "app/LevelCheck.h"

#include "game/CameraSystem.h"
#include "game/LevelManager.h"
#include "oobleck/FluidSurface.h"
#include "oobleck/FluidSurfaceMesh.h"
#include "oobleck/OobleckSimulation.h"
#include "oobleck/Water.h"
#include "platform/content/ParseContext.h"
#include "platform/content/Plan.h"
#include "platform/content/Template.h"
#include "platform/content/TypeRegistry.h"
#include "platform/path/Path.h"
#include "player/PlayerLifecycle.h"

#include <fmt/format.h>

#include <typeindex>

namespace oob {

namespace {

using content_detail::ObjectPlan;

struct Tally {
    long long water = 0, players = 0, paths = 0, cameraSystems = 0;
    std::vector<std::string> problems;
};

bool Is(const content_detail::ComponentPlan& component, std::type_index type) {
    return component.type && component.type->type == type;
}

bool Carries(const ObjectPlan& plan, std::type_index type) {
    for (const auto& component : plan.components) {
        if (Is(component, type)) return true;
    }
    return plan.templ && !plan.templ->Plan().roots.empty() && Carries(plan.templ->Plan().roots.front(), type);
}

// pointer: where this object sits in its own file; file: that file, for messages. The object is built
// `copies` times: a piece that a component lays along the path (a stretch, a row) is walked once for
// all of its copies.
void Walk(const ObjectPlan& plan, const std::string& file, const std::string& pointer, long long copies,
          Tally& tally) {
    if (plan.templ) {
        const auto& roots = plan.templ->Plan().roots;
        if (!roots.empty()) Walk(roots.front(), plan.templ->Path(), "/object", copies, tally);
    }
    for (const auto& component : plan.components) {
        tally.water += copies * Is(component, typeid(Water));
        tally.players += copies * Is(component, typeid(PlayerLifecycle));
        tally.paths += copies * Is(component, typeid(Path));
        tally.cameraSystems += copies * Is(component, typeid(CameraSystem));
        if (component.piece && component.copies > 0 && !component.piece->Plan().roots.empty())
            Walk(component.piece->Plan().roots.front(), component.piece->Path(), "/object",
                 copies * component.copies, tally);
        // The pool's queries divide by its scale: a flat or mirrored box would give infinities.
        if (Is(component, typeid(OobleckSimulation)) && plan.scale &&
            !(plan.scale->x > 0 && plan.scale->y > 0 && plan.scale->z > 0)) {
            tally.problems.push_back(fmt::format("{}: {}/scale: a pool's scale must be greater than 0 on every axis",
                                                 file, pointer));
        } else if (Is(component, typeid(OobleckSimulation))) {
            // Its surface's grid needs two points along it for cells, walls and normals.
            const glm::vec3 scale = plan.scale.value_or(glm::vec3(1));
            if (const int rows = FluidSurfaceMesh::RowCount(scale, FluidSurface::kWidthPoints); rows < 2) {
                tally.problems.push_back(fmt::format(
                    "{}: {}/scale: a pool's fluid grid would have {} point{} along it; it needs at least 2", file,
                    pointer, rows, rows == 1 ? "" : "s"));
            }
        }
        // The pool and the player read the fluid box from the pool's first child.
        if (Is(component, typeid(OobleckSimulation)) &&
            (plan.children.empty() || !Carries(plan.children.front(), typeid(FluidSurface)))) {
            tally.problems.push_back(
                fmt::format("{}: {}/children/0: a pool's first child must carry its FluidSurface", file, pointer));
        }
    }
    for (const auto& child : plan.children) {
        Walk(child, file, fmt::format("{}/children/{}", pointer, child.jsonIndex), copies, tally);
    }
}

}  // namespace

std::vector<std::string> LevelTemplateProblems(const Template& level) {
    Tally tally;
    const auto& roots = level.Plan().roots;
    if (!roots.empty()) Walk(roots.front(), level.Path(), "/object", 1, tally);
    const std::string& file = level.Path();
    // A blank stand-in (nothing of the game in it) is left alone: with no player nothing moves, and the
    // start screen does without a camera system. Once a level holds any of the game, it must hold all.
    if (tally.water + tally.players + tally.paths + tally.cameraSystems == 0) return tally.problems;
    if (tally.water < 1) tally.problems.push_back(file + ": a level needs a Water below its path");
    if (tally.players != 1)
        tally.problems.push_back(fmt::format("{}: a level needs exactly one player (PlayerLifecycle), found {}", file,
                                             tally.players));
    if (tally.paths != 1)
        tally.problems.push_back(fmt::format("{}: a level needs exactly one Path, found {}", file, tally.paths));
    if (tally.cameraSystems < 1) tally.problems.push_back(file + ": a level needs a CameraSystem");
    return tally.problems;
}

void RegisterLevelCheck(TypeRegistry& registry) {
    registry.AddValidator<Level>([](const Level& level, ValidationContext& ctx) {
        // An entry without a template stays legal: the level manager logs it and keeps its level.
        if (!level.LevelTemplate) return;
        for (std::string& problem : LevelTemplateProblems(*level.LevelTemplate)) {
            ctx.Error("LevelTemplate", std::move(problem));
        }
    });
}

}  // namespace oob
