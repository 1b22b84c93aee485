// Which compiled form of a drawing shader a draw takes. A shader file may guard terms (the shadow look-up,
// the texture, the glint, the fog) with `#if NAME`; the Renderer builds one program per set of terms
// that draws need, since a software rasteriser pays for a term on every pixel even when a uniform
// turns it off. The Renderer asks For() on every draw and builds a missing form at its first use.
#pragma once

#include <string>
#include <string_view>

namespace oob {

class Material;

struct ShaderVariant {
    // Each term is 1 in the file as it stands, so the file alone is the form with everything.
    enum Term : unsigned {
        kShadow = 1u << 0,   // SHADOW: samples the sun's shadow map (off: _ReceiveShadows 0, or no map)
        kBaseMap = 1u << 1,  // BASE_MAP: multiplies by the _BaseMap texture (off: the material has none)
        kGlint = 1u << 2,    // GLINT: the sweeping shine (off: _Glint 0)
        kFog = 1u << 3,      // FOG: fades into the fog colour (off: no fog this frame)
    };
    static constexpr unsigned kAll = kShadow | kBaseMap | kGlint | kFog;

    // The terms a shader's source guards, found by its `#ifndef NAME` lines.
    static unsigned TermsIn(std::string_view source);
    // The terms a draw of this material needs this frame.
    static unsigned For(const Material& material, bool shadowMap, bool fog);
    // The lines that go after #version for a form with only these of the shader's terms: each term left
    // out defined as 0.
    static std::string Defines(unsigned terms, unsigned shaderTerms);
};

}  // namespace oob
