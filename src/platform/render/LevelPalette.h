// A level's look: its sky gradient, fog, sun and the colours of its surfaces by role (road, goo, glass,
// barriers, coins...). Read from content/levels/palettes/*.json (ReadLevelPalette) for a level's
// LevelLook; while it is the look (RenderSettings::SetLook), every material that names a role is drawn
// in the palette's colours for it.
#pragma once

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

namespace oob {

struct ContentError;

class LevelPalette {
public:
    // The roles a material may name ("palette": "road"); a palette gives a colour for each.
    static const std::vector<std::string>& Roles();

    struct Sun {
        glm::vec3 direction{0.35f, -1, -0.55f};  // the way the light travels; normalised when read
        glm::vec3 colour{1, 0.96f, 0.9f};
        float intensity = 1;
        glm::vec3 ambient{0.35f, 0.38f, 0.45f};
    };

    glm::vec3 skyTop{0.25f, 0.52f, 0.9f};
    glm::vec3 horizon{0.8f, 0.9f, 0.98f};  // the sky's bottom, and the colour of the fog
    float skyExponent = 0.55f;
    float fogDensity = 0.012f;
    float shadowStrength = 0.55f;  // how much of the sun a shadow takes away
    Sun sun;
    // By role: the material properties it sets ("_BaseColor" always; "_RimColor", "_EmissionColor"
    // where the palette says so).
    std::map<std::string, std::map<std::string, glm::vec4, std::less<>>, std::less<>> colours;

    Lighting ToLighting() const;
    // A sky-shader material with the gradient by elevation and the fog density in it.
    std::shared_ptr<Material> Sky() const;
    // The material as this palette draws it: for a material naming a role, a copy in the role's
    // colours (emission kept in proportion to the base colour unless the role sets it), made once per
    // material and kept; any other material, itself.
    std::shared_ptr<Material> Recolour(const std::shared_ptr<Material>& material) const;

private:
    struct Copy {
        std::shared_ptr<Material> source;  // held, so its address is not reused by another
        std::shared_ptr<Material> recoloured;
    };
    mutable std::map<const Material*, Copy> _copies;
    mutable std::shared_ptr<Material> _sky;
};

// Palette files: {"sky": {"top": [r, g, b], "horizon": [r, g, b], "exponent": 0.55}, "fog": 0.012,
// "shadow": 0.55, "sun": {"direction": [x, y, z], "colour": [r, g, b], "intensity": 1, "ambient": [r, g, b]},
// "colours": {"road": [r, g, b], "goo": {"_BaseColor": [...], "_RimColor": [...]}, ...}}; every role
// needs a colour, each channel 0..1. Null with error's pointer and message set when anything is wrong.
std::shared_ptr<LevelPalette> ReadLevelPalette(const nlohmann::json& doc, ContentError& error);

}  // namespace oob
