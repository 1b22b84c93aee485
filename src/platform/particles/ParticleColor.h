// The start colour of a particle effect: one colour, or a random mix between two for each particle.
// Authored as [r, g, b, a] or [[r, g, b, a], [r, g, b, a]], components 0..1; set at run time by gameplay
// (a whole hierarchy at once: ParticleEffect::SetStartColorInHierarchy).
#pragma once

#include <glm/vec4.hpp>
#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace oob {

class JsonPath;
class ParseContext;
struct FieldRules;

struct ParticleColor {
    glm::vec4 min{1};
    glm::vec4 max{1};

    static ParticleColor Constant(glm::vec4 colour) { return {colour, colour}; }
    static ParticleColor Between(glm::vec4 a, glm::vec4 b) { return {a, b}; }

    bool IsConstant() const { return min == max; }
    glm::vec4 Pick(float u) const { return min + (max - min) * u; }
    glm::vec4 AtTimeZero() const { return 0.5f * (min + max); }

    bool operator==(const ParticleColor&) const = default;

    static std::optional<ParticleColor> Read(const nlohmann::json& j, const JsonPath& at, ParseContext& ctx,
                                             const FieldRules& rules);
};

}  // namespace oob
