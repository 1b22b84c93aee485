// Reaching into template instances from the file that builds them. A reference's id may be a path:
//     {"ref": "player/body", "component": "PlayerPhysics"}
// names the object with id "body" inside the template built by this file's object with id "player";
// further segments go into instances inside that template. An instance object may also override
// authored fields of the components inside it, applied after the template's own values:
//     "overrides": {".": {"PathFollower": {"path": {"ref": "path", "component": "Path"}}},
//                   "body": {"PlayerPhysics": {"_gravity": 12}}}
// keyed by id path inside the instance ("." its root), then by component type (the first of that
// type on the object). Values are read in the building file: their references use its ids.
// Used by ParseContext (references) and ObjectCompiler (overrides); ObjectBuilder carries them out.
#pragma once

#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/content/JsonPath.h"
#include "platform/content/RegistryEntries.h"

namespace oob {

class Template;
class ParseContext;
struct IdScope;
struct RefSlot;

namespace content_detail {

// An object or component of an instance, handed to a slot of the file that builds the instance.
struct Import {
    int instance = -1;       // the instance's object slot in this file
    std::vector<int> chain;  // object slots of instances within instances, outermost first
    int inner = -1;          // object or component slot in the innermost template
    bool component = false;
    int slot = -1;  // this file's slot that receives it
};

// What a template file keeps of its ids for the files that build it.
struct Exports {
    std::unordered_map<std::string, int> ids;                                     // id → object slot
    std::vector<std::vector<std::pair<const ComponentType*, int>>> componentsOf;  // by object slot
    std::unordered_map<int, std::shared_ptr<const Template>> instances;           // by object slot
};

// Authored fields for a component inside an instance (slot of the building file, imported).
struct OverridePlan {
    int slot = -1;
    ComponentSetter setter;
};

// The object (type null) or component of type at idPath ("a/b") inside the instance at instanceSlot,
// imported into a slot of scope; errors at `at` name `shown` (the path as written).
std::optional<RefSlot> ResolveInInstance(ParseContext& ctx, IdScope& scope, int instanceSlot,
                                         const std::string& idPath, const ComponentType* type,
                                         const std::string& shown, const JsonPath& at);

// The "overrides" of an instance object (slot instanceSlot in scope).
std::vector<OverridePlan> CompileOverrides(const nlohmann::json& overrides, const JsonPath& at,
                                           int instanceSlot, ParseContext& ctx, IdScope& scope);

}  // namespace content_detail
}  // namespace oob
