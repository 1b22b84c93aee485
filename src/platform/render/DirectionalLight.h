// The scene's sun: it shines along its object's forward axis (local -Z), with a colour, an intensity
// and the ambient light that fills the shadowed sides. The SceneRenderer lights the frame with the first
// active one; without any it uses DefaultLighting().
#pragma once

#include <glm/vec4.hpp>

#include "platform/content/FieldOptions.h"
#include "platform/core/Component.h"
#include "platform/render/Renderer.h"

namespace oob {

class DirectionalLight : public Component {
public:
    using Component::Component;

    glm::vec4 colour{1, 0.96f, 0.9f, 1};
    // Chosen so an upward face under a high sun, ambient included, comes out at about its own colour.
    float intensity = 0.85f;
    glm::vec4 ambient{0.32f, 0.34f, 0.40f, 1};

    template <class F>
    static void Describe(F& f) {
        f.Field("colour", &DirectionalLight::colour, Range{0});
        f.Field("intensity", &DirectionalLight::intensity, Range{0});
        f.Field("ambient", &DirectionalLight::ambient, Range{0});
    }

    glm::vec3 Direction() const;
    Lighting ToLighting() const;
    // A sun high behind the viewer's left shoulder, for scenes without a light.
    static Lighting DefaultLighting();
};

}  // namespace oob
