// Internal to the Renderer: a shader program with its engine uniforms and material bindings resolved once.
#pragma once

#include <array>
#include <cstdint>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Renderer.h"
#include "platform/render/ShaderProgram.h"
#include "platform/render/ShaderVariant.h"

namespace oob {

// The texture unit the shadow map stays bound to; materials' own textures count up from 0.
constexpr int kShadowUnit = 7;

struct Renderer::Program {
    // A uniform named like a material property ("_BaseColor"), with what to use when the material lacks it.
    struct Binding {
        std::string name;
        unsigned type;
        int location;
        glm::vec4 fallback;
    };

    std::unique_ptr<ShaderProgram> shader;
    int model = -1, view = -1, projection = -1, normalMatrix = -1, cameraPosition = -1;
    int lightDirection = -1, lightColour = -1, ambientColour = -1;
    int bones = -1, boneCount = -1;
    int fogColour = -1, fogDensity = -1, skyInverse = -1;
    int shadowMatrix = -1, shadowStrength = -1, shadowMap = -1, shadowLimit = -1, time = -1;
    std::vector<Binding> bindings;
    // The shader file's name, the ShaderVariant terms its source guards, and those this form keeps.
    std::string name;
    unsigned terms = 0, kept = 0;
    // On the full form: its other forms by the terms they keep, built at first use (Renderer::Find).
    mutable std::array<const Program*, ShaderVariant::kAll + 1> forms{};
    // Takes its model from the per-instance arrays (aModel); else from uModel, one draw per instance.
    bool instanced = false;
    // The Renderer's frame these last got the frame's uniforms, and the bone count last set.
    mutable std::uint64_t frame = 0;
    mutable int boneCountSet = -1;
};

}  // namespace oob
