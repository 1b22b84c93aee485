// Checks the object trees of scene and template files and turns them into plans (Plan.h). Two
// passes: the first collects objects, ids and component types, so that references may point
// forwards; the second reads the components' fields. Called by Content while it loads a file.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>

#include "platform/content/ParseContext.h"
#include "platform/content/Plan.h"

namespace oob::content_detail {

// {"objects": [...]}
std::optional<FilePlan> CompileScene(const nlohmann::json& file, ParseContext& ctx, IdScope& scope);
// {"object": {...}}
std::optional<FilePlan> CompileTemplate(const nlohmann::json& file, ParseContext& ctx, IdScope& scope);

// Euler angles in degrees, applied Z first, then X, then Y.
glm::quat EulerDegrees(glm::vec3 degrees);

}  // namespace oob::content_detail
