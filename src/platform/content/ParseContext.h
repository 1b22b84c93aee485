// The state of checking one content file: where errors go, the file's ids, and the way to the
// registry and to the files it names. Passed through the field readers (FieldReader.h) by Content.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/content/ContentError.h"
#include "platform/content/FieldOptions.h"
#include "platform/content/InstanceRefs.h"
#include "platform/content/JsonPath.h"
#include "platform/content/RegistryEntries.h"

namespace oob {

class TypeRegistry;

// The objects and components of one copy of a file being built, by the slots checking gave them.
struct BuildEnv {
    std::vector<SceneObject*> objects;
    std::vector<Component*> components;
    // No objects exist (data assets, validators of records): references read empty.
    bool preview = false;
};
const BuildEnv& PreviewEnv();

// Writes an authored value into a field of a new instance.
template <class V>
using Producer = std::function<void(V&, const BuildEnv&)>;

// The ids and components of one scene or template file: references resolve within it.
struct IdScope {
    struct Id {
        int slot;
        std::string pointer;
    };
    std::unordered_map<std::string, Id> ids;
    std::vector<std::vector<std::pair<const ComponentType*, int>>> componentsOf;  // by object slot
    int componentCount = 0;
    // Objects built from a template, by slot, and what references and overrides take from inside them.
    std::unordered_map<int, std::shared_ptr<const Template>> instances;
    std::vector<content_detail::Import> imports;
    std::unordered_map<std::string, int> importKeys;

    int AddObject() {
        componentsOf.emplace_back();
        return static_cast<int>(componentsOf.size()) - 1;
    }
    int AddComponent(int object, const ComponentType* type) {
        componentsOf[static_cast<std::size_t>(object)].emplace_back(type, componentCount);
        return componentCount++;
    }
    int ObjectCount() const { return static_cast<int>(componentsOf.size()); }
};

struct RefSlot {
    int slot = -1;
    const ComponentType* type = nullptr;  // set for component references
};

// A file loaded for a field: its object (of the registered type that thrower throws) and that type's name.
struct LoadedAsset {
    std::shared_ptr<void> object;
    Thrower thrower;
    std::string typeName;
};

// Loads the files that fields name (Content implements it, with its cache and cycle checks).
class AssetSource {
public:
    virtual ~AssetSource() = default;
    // with: a template use's parameter values ({"with": ...} beside "template", at withAt), or null.
    virtual std::optional<LoadedAsset> LoadForField(std::type_index wanted, const std::string& path,
                                                    const JsonPath& at, ParseContext& ctx,
                                                    const nlohmann::json* with, const JsonPath& withAt) = 0;
};

struct FieldRules {
    std::optional<Range> range;
    bool nonEmpty = false;
    bool required = false;
    bool publishes = false;
};

// A file that a component field of a scene or template file named, kept with the file's plan for the
// scene-wide needs (ComponentNeeds.h): templates are built into the same scene, published assets count.
struct NamedAsset {
    LoadedAsset asset;
    bool published = false;
};

class ParseContext {
public:
    ParseContext(const TypeRegistry& registry, AssetSource* assets, IdScope* scope, std::string file,
                 ContentErrors& errors)
        : _registry(registry), _assets(assets), _scope(scope), _file(std::move(file)), _errors(errors) {}

    const std::string& File() const { return _file; }
    const TypeRegistry& Registry() const { return _registry; }
    void Error(const JsonPath& at, std::string message);
    void Error(std::string pointer, std::string message);
    std::size_t ErrorCount() const { return _reported; }
    // Errors of another file, found while reading this one, counted as this file's.
    void Absorb(ContentErrors errors) {
        _reported += errors.size();
        for (auto& error : errors) _errors.push_back(std::move(error));
    }

    const EnumNames* FindEnum(std::type_index type) const;
    std::string TypeName(std::type_index type) const;
    // {"ref": "id"} or, when component, {"ref": "id", "component": "Type"}; the id may be a path into a
    // template instance ("player/body", InstanceRefs.h). null is not handled here.
    std::optional<RefSlot> ResolveRef(const nlohmann::json& value, bool component, const JsonPath& at);
    // Whether a registered component type derives from the field's target; test is CatchAs on a null pointer.
    bool Fits(const ComponentType& type, std::type_index target, bool (*test)(Thrower));
    std::optional<LoadedAsset> LoadAsset(std::type_index wanted, const nlohmann::json& value,
                                         const JsonPath& at, const nlohmann::json* with = nullptr,
                                         const JsonPath* withAt = nullptr);
    // The next component read is an override: it names only the fields it changes, so the Required ones
    // it leaves out stay as the template set them. Taken (and cleared) by that component's reader.
    void SetPartial() { _partial = true; }
    bool TakePartial() { return std::exchange(_partial, false); }
    // Noted only in scene and template files; each file and flag once.
    void NoteAsset(const LoadedAsset& asset, bool published);
    std::vector<NamedAsset> TakeNamedAssets() { return std::move(_named); }
    bool HasValidators(std::type_index type) const;
    void RunValidators(std::type_index type, const void* value, const JsonPath& at);

private:
    const TypeRegistry& _registry;
    AssetSource* _assets;
    IdScope* _scope;
    std::string _file;
    ContentErrors& _errors;
    std::size_t _reported = 0;
    std::vector<NamedAsset> _named;
    bool _partial = false;
};

// Gameplay's own checks of a record or data asset, registered with TypeRegistry::AddValidator.
class ValidationContext {
public:
    ValidationContext(ParseContext& ctx, const JsonPath& at) : _ctx(ctx), _at(at) {}
    // At the value itself.
    void Error(std::string message) {
        _ctx.Error(_at, std::move(message));
        ++_count;
    }
    // At one of its fields.
    void Error(std::string_view field, std::string message);
    bool HasErrors() const { return _count > 0; }

private:
    ParseContext& _ctx;
    const JsonPath& _at;
    int _count = 0;
};

// The authored value as a message shows it: "\"fast\"", "1e+20", "[1,2,3]" (long ones shortened).
std::string Got(const nlohmann::json& value);

}  // namespace oob
