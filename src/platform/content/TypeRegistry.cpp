/*
 * Looks up what the Add templates in the header registered, by content name or by C++ type, and
 * runs the registered validators. The Find methods return null for an unknown key. Pointers to
 * components and assets stay good as more are added, since each entry is allocated on its own, but
 * FindLoader points into the vector itself, so a later AddAssetLoader may invalidate its result.
 */
#include "platform/content/TypeRegistry.h"

#include <cxxabi.h>

#include <cctype>
#include <cstdlib>

namespace oob {

void TypeRegistry::AddName(std::type_index type, const std::string& name) {
    assert(!_names.count(type) && "a C++ type registered under two names");
    _names.emplace(type, name);
}

const ComponentType* TypeRegistry::FindComponent(std::string_view name) const {
    for (const auto& entry : _components) {
        if (entry->name == name) return entry.get();
    }
    return nullptr;
}

const AssetType* TypeRegistry::FindAsset(std::string_view name) const {
    for (const auto& entry : _assets) {
        if (entry->name == name) return entry.get();
    }
    return nullptr;
}

const AssetLoaderEntry* TypeRegistry::FindLoader(std::type_index type) const {
    for (const auto& entry : _loaders) {
        if (entry.type == type) return &entry;
    }
    return nullptr;
}

const EnumNames* TypeRegistry::FindEnum(std::type_index type) const {
    const auto it = _enums.find(type);
    return it == _enums.end() ? nullptr : &it->second;
}

std::vector<std::string> TypeRegistry::ComponentNames() const {
    std::vector<std::string> out;
    for (const auto& entry : _components) out.push_back(entry->name);
    return out;
}

std::vector<std::string> TypeRegistry::AssetNames() const {
    std::vector<std::string> out;
    for (const auto& entry : _assets) out.push_back(entry->name);
    return out;
}

std::string TypeRegistry::NameOf(std::type_index type) const {
    if (const auto it = _names.find(type); it != _names.end()) return it->second;
    int status = 0;
    // The demangler allocates its result with malloc, hence the free below, which also accepts the
    // null of a failed call.
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    // Drop namespace and class qualifiers: "oob::UIManager::State" reads "State".
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name.compare(i, 2, "::") == 0) {
            // At each "::" the identifier just copied is taken back, stopping at any other
            // character, so "std::vector<oob::Item>" becomes "vector<Item>".
            while (!out.empty() &&
                   (std::isalnum(static_cast<unsigned char>(out.back())) || out.back() == '_')) {
                out.pop_back();
            }
            ++i;
        } else {
            out += name[i];
        }
    }
    return out;
}

// Runs the checks in the order they were added. The value must really be of the given type,
// because each check casts the bare pointer back to it.
void TypeRegistry::Validate(std::type_index type, const void* value, ValidationContext& ctx) const {
    const auto it = _validators.find(type);
    if (it == _validators.end()) return;
    for (const auto& validate : it->second) validate(value, ctx);
}

// A negative answer is cached like a positive one, so the throwing test runs once for each pair of
// component type and target.
bool TypeRegistry::Fits(const ComponentType& type, std::type_index target, bool (*test)(Thrower)) const {
    const auto key = std::make_pair(type.type, target);
    if (const auto it = _fits.find(key); it != _fits.end()) return it->second;
    const bool fits = test(type.thrower);
    _fits.emplace(key, fits);
    return fits;
}

}  // namespace oob
