/*
 * Packs a light's rotation, colours and intensity into a Lighting value, or supplies a fixed one
 * that needs no light object.
 */
#include "platform/render/DirectionalLight.h"

#include <glm/geometric.hpp>

#include "platform/core/SceneObject.h"

namespace oob {

glm::vec3 DirectionalLight::Direction() const { return Object().WorldRotation() * glm::vec3(0, 0, -1); }

Lighting DirectionalLight::ToLighting() const {
    Lighting lighting;
    lighting.direction = Direction();
    // The conversion drops the fourth component, so alpha does not affect the light.
    lighting.colour = glm::vec3(colour);
    lighting.intensity = intensity;
    lighting.ambient = glm::vec3(ambient);
    return lighting;
}

Lighting DirectionalLight::DefaultLighting() {
    Lighting lighting;
    // Normalised to unit length, like the rotated unit axis from Direction().
    lighting.direction = glm::normalize(glm::vec3(0.35f, -1.0f, -0.55f));
    lighting.colour = {1, 0.96f, 0.9f};  // a light's own defaults
    lighting.intensity = 0.85f;
    lighting.ambient = {0.32f, 0.34f, 0.40f};
    return lighting;
}

}  // namespace oob
