/*
 * Turns a JSON number or pair into a min and max; any other shape is reported at its path and
 * yields no value.
 */
#include "platform/particles/ParticleValue.h"

#include <nlohmann/json.hpp>

#include "platform/content/FieldReader.h"

namespace oob {

std::optional<ParticleValue> ParticleValue::Read(const nlohmann::json& j, const JsonPath& at, ParseContext& ctx,
                                                 const FieldRules& rules) {
    if (j.is_number()) {
        const auto value = ReadPlain<float>(j, at, ctx, rules);
        if (!value) return std::nullopt;
        return Constant(*value);
    }
    if (j.is_array() && j.size() == 2) {
        const auto pair = ReadPlain<glm::vec2>(j, at, ctx, rules);
        if (!pair) return std::nullopt;
        // The order is kept, not sorted: min 1.0 with max 0.6 still picks 0.8 at u = 0.5.
        return Between(pair->x, pair->y);
    }
    ctx.Error(at, "expected a number or an array of two numbers, got " + Got(j));
    return std::nullopt;
}

}  // namespace oob
