// What the TypeRegistry keeps for each registered name: how to build it, read its fields and cast
// it. Read by the loader (Content) while it checks and builds files; gameplay never touches these.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/content/Casts.h"
#include "platform/content/ComponentNeeds.h"
#include "platform/content/ContentError.h"
#include "platform/content/JsonPath.h"

namespace oob {

class Component;
class SceneObject;
class ParseContext;
struct BuildEnv;

// Applies a component's authored fields to a fresh instance, once all objects of the copy exist.
using ComponentSetter = std::function<void(Component&, const BuildEnv&)>;

struct ComponentType {
    std::string name;
    std::type_index type;
    Component& (*add)(SceneObject&);
    Thrower thrower;
    // Checks the component's JSON object (its "type" key aside); false when it reported errors.
    std::function<bool(const nlohmann::json&, const JsonPath&, ParseContext&, ComponentSetter&)> read;
    std::vector<Need> needs;  // from the type's static Needs (ComponentNeeds.h), if it has one
    std::optional<CopiesNeed> copies;  // the same: what it builds when it is created
};

struct AssetType {
    std::string name;
    std::type_index type;
    Thrower thrower;
    // Builds the asset from its file's top-level object; null when it reported errors.
    std::function<std::shared_ptr<void>(const nlohmann::json&, ParseContext&)> read;
};

// What a custom asset loader gets: the file it is asked for.
struct LoadContext {
    std::string path;            // relative to the content root, normalised
    std::filesystem::path file;  // on disk; exists and lies inside the root
    std::filesystem::path root;  // the content root
    std::string display;         // the file as errors name it
};

struct AssetLoaderEntry {
    std::string name;
    std::type_index type;
    Thrower thrower;
    // Null with error.message set when the file cannot be used.
    std::function<std::shared_ptr<void>(const LoadContext&, ContentError&)> load;
    std::vector<std::string> checkPatterns;  // files CheckAll hands to this loader, e.g. "sounds/*.wav"
};

struct EnumNames {
    std::string typeName;
    std::vector<std::pair<std::string, long long>> values;
};

}  // namespace oob
