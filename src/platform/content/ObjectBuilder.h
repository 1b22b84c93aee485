// Builds checked plans into a scene: objects and their components first, then every authored field
// with references resolved inside the copy. The caller holds the Scene::Build open around it.
#pragma once

#include <vector>

#include "platform/content/Plan.h"

namespace oob {

class Scene;
class SceneObject;
class Component;

namespace content_detail {

// Every root of a scene file.
void BuildRoots(const FilePlan& plan, Scene& scene);
// One copy of a template under parent (a root when null); rootComponents, when given, receives the
// components of the copy's root in the order of its plan.
SceneObject& BuildCopy(const Template& templ, Scene& scene, SceneObject* parent,
                       std::vector<Component*>* rootComponents = nullptr);

}  // namespace content_detail
}  // namespace oob
