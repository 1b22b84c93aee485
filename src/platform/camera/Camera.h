// The main camera: its object's world pose is the eye (looking down local -Z, Y up), with a vertical
// field of view and clip planes; the aspect follows the screen size the app sets. The renderer reads its
// matrices, gameplay projects world points to the screen, and the camera brain moves it.
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <vector>

#include "platform/camera/CameraPose.h"
#include "platform/content/FieldOptions.h"
#include "platform/core/Component.h"

namespace oob {

class Camera : public Component {
public:
    using Component::Component;

    float fieldOfView = 60;  // degrees, vertical
    float nearClip = 0.3f;
    float farClip = 1000;

    template <class F>
    static void Describe(F& f) {
        f.Field("fieldOfView", &Camera::fieldOfView, Range{1, 179});
        f.Field("nearClip", &Camera::nearClip, Range{0.001});
        f.Field("farClip", &Camera::farClip, Range{0.001});
    }

    // The camera created last that still lives; null when there is none.
    static Camera* Main();

    // Screen size in pixels, for the aspect and screen points; 1080x1920 until the app says otherwise.
    static void SetScreenSize(int width, int height);
    static glm::ivec2 ScreenSize();
    static float Aspect();

    glm::mat4 ViewMatrix() const;
    glm::mat4 ProjectionMatrix() const;
    // x, y: pixels from the lower-left corner of the screen; z: distance in front of the camera
    // along its view axis (negative behind it).
    glm::vec3 WorldToScreenPoint(glm::vec3 world) const;

    CameraPose Pose() const;
    void SetPose(const CameraPose& pose);

    void OnCreated() override;
    void OnDestroyed() override;

private:
    static std::vector<Camera*> _cameras;  // created and not destroyed, oldest first
    static glm::ivec2 _screenSize;
};

}  // namespace oob
