/*
 * Turns a palette's plain values into what drawing needs: lighting, a sky material and recoloured
 * copies of materials. Lighting is built afresh on each call, while the sky and the copies are
 * made on first request and kept, so later changes to the palette's fields or to a source material
 * do not reach them.
 */
#include "platform/render/LevelPalette.h"

#include <algorithm>
#include <glm/common.hpp>
#include <glm/geometric.hpp>

namespace oob {

const std::vector<std::string>& LevelPalette::Roles() {
    static const std::vector<std::string> roles = {"road",  "accent", "goo",   "glass", "barrier",
                                                   "stripe", "coin",   "water", "finish"};
    return roles;
}

Lighting LevelPalette::ToLighting() const {
    Lighting lighting;
    lighting.direction = sun.direction;
    lighting.colour = sun.colour;
    lighting.intensity = sun.intensity;
    lighting.ambient = sun.ambient;
    lighting.fogColour = horizon;
    lighting.fogDensity = fogDensity;
    lighting.shadowStrength = shadowStrength;
    return lighting;
}

std::shared_ptr<Material> LevelPalette::Sky() const {
    if (_sky) return _sky;
    _sky = std::make_shared<Material>("sky", "palette sky");
    _sky->SetColor("_TopColor", glm::vec4(skyTop, 1));
    _sky->SetColor("_BottomColor", glm::vec4(horizon, 1));
    _sky->SetFloat("_Exponent", skyExponent);
    _sky->SetFloat("_Horizon", 1);
    _sky->SetFloat("_FogDensity", fogDensity);
    return _sky;
}

// Returns its argument, null included, when there is no role or the palette has no colours for it.
// A copy handed back in also returns itself, its role having been cleared.
std::shared_ptr<Material> LevelPalette::Recolour(const std::shared_ptr<Material>& material) const {
    if (!material || material->PaletteRole().empty()) return material;
    auto role = colours.find(material->PaletteRole());
    if (role == colours.end()) return material;
    auto cached = _copies.find(material.get());
    if (cached != _copies.end()) return cached->second.recoloured;

    auto copy = std::make_shared<Material>(*material);
    copy->SetPaletteRole({});  // drawn as it is from here, whatever the look
    const glm::vec4 authoredBase = material->GetColor("_BaseColor", glm::vec4(1));
    // Taken by value, so filling in the opacity leaves the palette's own entry as it was for the
    // next material.
    for (auto [property, colour] : role->second) {
        // Three numbers in the file: the material keeps its own opacity.
        if (colour.w < 0) colour.w = material->GetColor(property, glm::vec4(1)).w;
        copy->SetColor(property, colour);
    }
    if (!role->second.contains("_EmissionColor")) {
        if (auto emission = material->FindColor("_EmissionColor")) {
            // As bright a glow for its base colour as the material was authored with.
            const float authored = std::max({authoredBase.x, authoredBase.y, authoredBase.z, 1e-3f});
            // Brightest channel against brightest channel: a base peaking at 0.5 with an emission
            // peaking at 1 gives a glow of 2, so a new base of (0.2, 0.4, 0.1) emits (0.4, 0.8,
            // 0.2). The floor of 0.001 keeps a black base from dividing by zero.
            const float glow = std::max({emission->x, emission->y, emission->z}) / authored;
            copy->SetColor("_EmissionColor", glm::vec4(glm::vec3(copy->GetColor("_BaseColor")) * glow, 1));
        }
    }
    _copies.emplace(material.get(), Copy{material, copy});
    return copy;
}

}  // namespace oob
