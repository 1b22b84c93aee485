/*
 * Looks properties up by name without building a string, as the maps compare transparently. A
 * missing one comes back empty or null, so callers can tell unset from zero; textures stay owned
 * by the material.
 */
#include "platform/render/Material.h"

namespace oob {

std::optional<glm::vec4> Material::FindColor(std::string_view name) const {
    auto found = _colours.find(name);
    if (found == _colours.end()) return std::nullopt;
    return found->second;
}

std::optional<float> Material::FindFloat(std::string_view name) const {
    auto found = _floats.find(name);
    if (found == _floats.end()) return std::nullopt;
    return found->second;
}

const Texture* Material::FindTexture(std::string_view name) const {
    auto found = _textures.find(name);
    return found == _textures.end() ? nullptr : found->second.get();
}

}  // namespace oob
