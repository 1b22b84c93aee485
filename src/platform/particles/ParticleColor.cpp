/*
 * Reads a start colour from JSON, telling the two authored forms apart by array shape before any
 * component is parsed.
 */
#include "platform/particles/ParticleColor.h"

#include <nlohmann/json.hpp>

#include "platform/content/FieldReader.h"

namespace oob {

std::optional<ParticleColor> ParticleColor::Read(const nlohmann::json& j, const JsonPath& at, ParseContext& ctx,
                                                 const FieldRules& rules) {
    // The first element alone marks a pair; two plain numbers fall through to the error below.
    if (j.is_array() && j.size() == 2 && j[0].is_array()) {
        const auto a = ReadPlain<glm::vec4>(j[0], JsonPath(at, std::size_t{0}), ctx, rules);
        const auto b = ReadPlain<glm::vec4>(j[1], JsonPath(at, std::size_t{1}), ctx, rules);
        // Checked after both reads, so the second colour is parsed even when the first fails.
        if (!a || !b) return std::nullopt;
        return Between(*a, *b);
    }
    if (j.is_array() && j.size() == 4) {
        const auto colour = ReadPlain<glm::vec4>(j, at, ctx, rules);
        if (!colour) return std::nullopt;
        return Constant(*colour);
    }
    ctx.Error(at, "expected a colour [r, g, b, a] or two of them [[r, g, b, a], [r, g, b, a]], got " + Got(j));
    return std::nullopt;
}

}  // namespace oob
