// Checks the needs that components declare (ComponentNeeds.h) against checked plans: those within one
// file as the file is compiled, the scene-wide ones once a whole scene is known. Called by the loader.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/content/ParseContext.h"
#include "platform/content/Plan.h"

namespace oob::content_detail {

// The components a built copy's root carries, in the order the builder adds them.
void RootComponentTypes(const ObjectPlan& root, std::vector<const ComponentType*>& out);

// OnObject and InParents needs within one file. A template's InParents need that its own objects do
// not meet is left alone: the template may be built below an object that meets it.
void CheckObjectNeeds(const std::vector<ObjectPlan>& roots, bool isTemplate, ParseContext& ctx);

// Single and InScene needs over everything the scene can hold; display names a template's file.
void CheckSceneNeeds(const FilePlan& scene, const std::string& sceneFile, const TypeRegistry& registry,
                     const std::function<std::string(const std::string&)>& display, ContentErrors& errors);

}  // namespace oob::content_detail
