// A start value of a particle effect: one constant, or a random pick between two constants for each
// particle. Authored as a number (0.8) or a pair ([0.6, 1.0]); gameplay reads and replaces it at run time.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace oob {

class JsonPath;
class ParseContext;
struct FieldRules;

struct ParticleValue {
    float min = 0;
    float max = 0;

    static ParticleValue Constant(float value) { return {value, value}; }
    static ParticleValue Between(float a, float b) { return {a, b}; }

    bool IsConstant() const { return min == max; }
    // The value for a particle, given a uniform pick u in [0, 1].
    float Pick(float u) const { return min + (max - min) * u; }
    // What gameplay means by "the authored value evaluated at time 0": the constant, or for a range
    // its middle, so halving it halves the typical particle.
    float AtTimeZero() const { return 0.5f * (min + max); }

    bool operator==(const ParticleValue&) const = default;

    // The content loader's reader: a number or an array of two, each within the field's Range.
    static std::optional<ParticleValue> Read(const nlohmann::json& j, const JsonPath& at, ParseContext& ctx,
                                             const FieldRules& rules);
};

}  // namespace oob
