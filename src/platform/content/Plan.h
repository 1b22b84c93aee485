// A content file after checking: its object tree with every value read and every reference turned
// into a slot, ready to be built any number of times. Made by ObjectCompiler, built by ObjectBuilder.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/content/InstanceRefs.h"
#include "platform/content/ParseContext.h"
#include "platform/content/RegistryEntries.h"

namespace oob {

class Template;

namespace content_detail {

struct ComponentPlan {
    const ComponentType* type = nullptr;
    int slot = -1;
    ComponentSetter setter;  // empty when nothing is authored
    std::size_t jsonIndex = 0;
    std::string pointer;  // where errors about its needs point
    // What it builds when it is created (CopiesNeed): up to `copies` of `piece`, each under a holder.
    std::shared_ptr<const Template> piece;
    long long copies = 0;
    long long ObjectsBuilt() const;
};

struct ObjectPlan {
    std::string name;
    bool hasName = false;
    std::optional<bool> active;
    std::optional<std::string> layer;
    std::optional<std::string> tag;
    std::optional<glm::vec3> position;
    std::optional<glm::quat> rotation;
    std::optional<glm::vec3> scale;
    int slot = -1;
    // Built from this template; the values above, when authored, override its root's.
    std::shared_ptr<const Template> templ;
    std::vector<int> mirroredSlots;  // the template root's components, as this file's slots
    std::vector<ComponentPlan> components;
    std::vector<OverridePlan> overrides;  // into the template's copy, after its own fields
    std::vector<ObjectPlan> children;
    std::size_t jsonIndex = 0;  // in the parent's "children" or the file's "objects"
};

struct FilePlan {
    std::vector<ObjectPlan> roots;
    int objectSlots = 0;
    int componentSlots = 0;
    int objectCount = 0;                  // objects one build makes, nested templates included
    Exports exports;                      // for files that build this one and name objects inside it
    std::vector<Import> imports;          // objects and components this file takes from its instances
    std::vector<NamedAsset> namedAssets;  // files its component fields name
};

}  // namespace content_detail
}  // namespace oob
