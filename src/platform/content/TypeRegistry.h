// The names content files use for C++ types: components, JSON data assets, assets of custom loaders
// (audio clips, materials), enums and gameplay's own checks. The app fills one at start and hands it
// to Content (it must outlive every Content and Template); gameplay only declares Describe (Describe.h).
#pragma once

#include <cassert>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/content/FieldReader.h"
#include "platform/content/RegistryEntries.h"
#include "platform/core/SceneObject.h"

namespace oob {

class TypeRegistry {
public:
    template <class T>
    using Loader = std::function<std::shared_ptr<T>(const LoadContext&, ContentError&)>;
    template <class T>
    using Validator = std::function<void(const T&, ValidationContext&)>;

    // A component built as T(SceneObject&) through SceneObject::AddComponent<T>(); its static
    // Needs(ComponentNeeds&), when it has one, is kept and checked with every file (ComponentNeeds.h).
    template <class T>
    void AddComponent(std::string name);

    // A JSON data asset: default-constructed, then its described fields set from {"type": name, ...}.
    // A std::shared_ptr<Base> field takes it whenever T derives from Base; no base needs listing.
    template <class T>
    void AddAsset(std::string name);

    // Files that std::shared_ptr<T> fields name are made by load (once per path). checkPatterns name the
    // files CheckAll gives to it ("sounds/*.wav", "materials/*.json"; '*' stays within one folder, "**" not).
    template <class T>
    void AddAssetLoader(Loader<T> load, std::vector<std::string> checkPatterns = {});

    // A file the game reads whether or not content names it (a built-in shader, a kernel); the game's
    // check (CheckGameContent) refuses content without it, with `why` in the message.
    void AddRequiredFile(std::string rel, std::string why) { _required.emplace_back(std::move(rel), std::move(why)); }
    const std::vector<std::pair<std::string, std::string>>& RequiredFiles() const { return _required; }

    // Enum fields then take these names as well as their integers (which must be among them).
    template <class E>
    void AddEnum(std::initializer_list<std::pair<std::string_view, E>> names);

    // Gameplay's own check of a data asset or plain record, after its fields passed theirs; references
    // in a record read empty then. Components have none: checking one would mean constructing it, and
    // constructors register themselves (Default()); their fields take Range, NonEmpty and Required
    // instead, and the component declares its Needs.
    template <class T>
    void AddValidator(Validator<T> validate);

    const ComponentType* FindComponent(std::string_view name) const;
    const AssetType* FindAsset(std::string_view name) const;
    const AssetLoaderEntry* FindLoader(std::type_index type) const;
    const EnumNames* FindEnum(std::type_index type) const;
    const std::vector<AssetLoaderEntry>& Loaders() const { return _loaders; }
    std::vector<std::string> ComponentNames() const;
    std::vector<std::string> AssetNames() const;
    // The registered name, else the C++ name without namespaces.
    std::string NameOf(std::type_index type) const;

    bool HasValidators(std::type_index type) const { return _validators.count(type) != 0; }
    void Validate(std::type_index type, const void* value, ValidationContext& ctx) const;
    // Whether a registered component type derives from target (cached; test throws and catches once).
    bool Fits(const ComponentType& type, std::type_index target, bool (*test)(Thrower)) const;

private:
    void AddName(std::type_index type, const std::string& name);

    std::vector<std::unique_ptr<ComponentType>> _components;
    std::vector<std::unique_ptr<AssetType>> _assets;
    std::vector<AssetLoaderEntry> _loaders;
    std::vector<std::pair<std::string, std::string>> _required;
    std::unordered_map<std::type_index, EnumNames> _enums;
    std::unordered_map<std::type_index, std::string> _names;
    std::unordered_map<std::type_index, std::vector<std::function<void(const void*, ValidationContext&)>>>
        _validators;
    mutable std::map<std::pair<std::type_index, std::type_index>, bool> _fits;
};

template <class T>
void TypeRegistry::AddComponent(std::string name) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent takes a Component");
    static_assert(std::is_constructible_v<T, SceneObject&>,
                  "a registered component is built as T(SceneObject&)");
    assert(!FindComponent(name) && "component type registered twice");
    AddName(typeid(T), name);
    auto entry = std::make_unique<ComponentType>(ComponentType{
        std::move(name),
        typeid(T),
        [](SceneObject& object) -> Component& { return object.AddComponent<T>(); },
        &ThrowAs<T>,
        [](const nlohmann::json& object, const JsonPath& at, ParseContext& ctx, ComponentSetter& out) {
            auto producer = ReadDescribed<T>(object, at, ctx, {"type"});
            if (!producer) return false;
            out = [p = std::move(*producer)](Component& component, const BuildEnv& env) {
                p(static_cast<T&>(component), env);
            };
            return true;
        },
        {}});
    if constexpr (requires(ComponentNeeds & n) { T::Needs(n); }) {
        ComponentNeeds needs;
        T::Needs(needs);
        entry->needs = needs.Take();
        entry->copies = needs.TakeCopies();
        assert((!entry->copies || !entry->copies->pieceField.empty()) && "Copies names an undescribed field");
    }
    _components.push_back(std::move(entry));
}

template <class T>
void TypeRegistry::AddAsset(std::string name) {
    static_assert(std::is_default_constructible_v<T>, "a JSON data asset is default-constructed");
    assert(!FindAsset(name) && "asset type registered twice");
    AddName(typeid(T), name);
    auto entry = std::make_unique<AssetType>(
        AssetType{std::move(name), typeid(T), &ThrowAs<T>,
                  [](const nlohmann::json& object, ParseContext& ctx) -> std::shared_ptr<void> {
                      const JsonPath top;
                      auto producer = ReadDescribed<T>(object, top, ctx, {"type"});
                      if (!producer) return nullptr;
                      auto asset = std::make_shared<T>();
                      (*producer)(*asset, PreviewEnv());
                      const auto before = ctx.ErrorCount();
                      ctx.RunValidators(typeid(T), asset.get(), top);
                      if (ctx.ErrorCount() != before) return nullptr;
                      return asset;
                  }});
    _assets.push_back(std::move(entry));
}

template <class T>
void TypeRegistry::AddAssetLoader(Loader<T> load, std::vector<std::string> checkPatterns) {
    assert(!FindLoader(typeid(T)) && "asset loader registered twice");
    _loaders.push_back(AssetLoaderEntry{
        NameOf(typeid(T)), typeid(T), &ThrowAs<T>,
        [load = std::move(load)](const LoadContext& context, ContentError& error) -> std::shared_ptr<void> {
            return load(context, error);
        },
        std::move(checkPatterns)});
}

template <class E>
void TypeRegistry::AddEnum(std::initializer_list<std::pair<std::string_view, E>> names) {
    static_assert(std::is_enum_v<E>, "AddEnum takes an enum");
    EnumNames entry{NameOf(typeid(E)), {}};
    for (const auto& [name, value] : names)
        entry.values.emplace_back(std::string(name), static_cast<long long>(value));
    _enums[typeid(E)] = std::move(entry);
}

template <class T>
void TypeRegistry::AddValidator(Validator<T> validate) {
    static_assert(!std::is_base_of_v<Component, T>,
                  "validators are for data assets and records, not components");
    _validators[typeid(T)].push_back(
        [validate = std::move(validate)](const void* value, ValidationContext& ctx) {
            validate(*static_cast<const T*>(value), ctx);
        });
}

}  // namespace oob
