/*
 * Works out as bit masks which optional parts of a shader a draw needs. TermsIn finds the terms a
 * source guards, For the ones that a material and the frame call for, and Defines turns the
 * difference into lines that switch off what is guarded but not needed. TermsIn and Defines share
 * kNames, which ties each bit to its macro name.
 */
#include "platform/render/ShaderVariant.h"

#include <array>
#include <utility>

#include "platform/render/Material.h"

namespace oob {

namespace {

constexpr std::array<std::pair<ShaderVariant::Term, std::string_view>, 4> kNames = {{
    {ShaderVariant::kShadow, "SHADOW"},
    {ShaderVariant::kBaseMap, "BASE_MAP"},
    {ShaderVariant::kGlint, "GLINT"},
    {ShaderVariant::kFog, "FOG"},
}};

}  // namespace

unsigned ShaderVariant::TermsIn(std::string_view source) {
    unsigned terms = 0;
    for (const auto& [term, name] : kNames) {
        const std::string guard = "#ifndef " + std::string(name);
        for (std::size_t at = source.find(guard); at != std::string_view::npos; at = source.find(guard, at + 1)) {
            // The whole name, at the start of a line: GLINT is not GLINTS, and a comment is not a guard.
            const std::size_t end = at + guard.size();
            const bool lineStart = at == 0 || source[at - 1] == '\n';
            const bool nameEnd = end == source.size() || source[end] == '\n' || source[end] == '\r' ||
                                 source[end] == ' ' || source[end] == '\t';
            if (lineStart && nameEnd) {
                terms |= term;
                break;
            }
        }
    }
    return terms;
}

unsigned ShaderVariant::For(const Material& material, bool shadowMap, bool fog) {
    unsigned terms = 0;
    if (shadowMap && material.GetFloat("_ReceiveShadows", 1) != 0) terms |= kShadow;
    // A file listed for the texture counts even when FindTexture gives nothing.
    if (material.FindTexture("_BaseMap") || material.TextureFiles().count("_BaseMap")) terms |= kBaseMap;
    if (material.GetFloat("_Glint", 0) != 0) terms |= kGlint;
    if (fog) terms |= kFog;
    return terms;
}

// With shaderTerms 9 (shadow, fog) and terms 10 (base map, fog) the result is just "#define SHADOW
// 0"; a term the shader does not guard adds no line.
std::string ShaderVariant::Defines(unsigned terms, unsigned shaderTerms) {
    std::string lines;
    for (const auto& [term, name] : kNames)
        if ((shaderTerms & term) && !(terms & term)) lines += "#define " + std::string(name) + " 0\n";
    return lines;
}

}  // namespace oob
