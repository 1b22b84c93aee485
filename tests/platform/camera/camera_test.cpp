/*
 * Poses a camera, projects world points whose screen position follows from plain trigonometry, and
 * compares the results in pixels; a second test follows which camera counts as the main one while
 * cameras come and go. The fixture gives each test its own scene, but the screen size is static
 * state of Camera, so it is put back to 1080 x 1920 around each test.
 */
#include "platform/camera/Camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Scene.h"

namespace oob {
namespace {

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override { Camera::SetScreenSize(1080, 1920); }
    // The projection test ends on a 1920 x 1080 screen; without this reset later tests would
    // inherit it.
    void TearDown() override { Camera::SetScreenSize(1080, 1920); }
    Scene scene;
};

TEST_F(CameraTest, PointsAheadProjectToTheScreenCentreAndTheFovEdgesToTheScreenEdges) {
    const struct {
        glm::vec3 position;
        glm::vec3 eulerDegrees;
        int width, height;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}, 1080, 1920},
        {{1, 2, 3}, {-20, 30, 0}, 1080, 1920},
        {{-5, 4, 10}, {10, -135, 15}, 1920, 1080},
    };
    for (const auto& c : cases) {
        Camera::SetScreenSize(c.width, c.height);
        auto& object = scene.CreateObject("Camera");
        object.SetLocalPosition(c.position);
        // glm builds a quaternion from pitch, yaw and roll in radians, hence the conversion.
        object.SetLocalRotation(glm::quat(glm::radians(c.eulerDegrees)));
        auto& camera = object.AddComponent<Camera>();
        const glm::quat rotation = object.WorldRotation();
        const glm::vec3 forward = rotation * glm::vec3(0, 0, -1);
        const glm::vec3 up = rotation * glm::vec3(0, 1, 0);
        const glm::vec3 right = rotation * glm::vec3(1, 0, 0);
        const float distance = 12.5f;
        const glm::vec3 ahead = c.position + forward * distance;

        const glm::vec3 centre = camera.WorldToScreenPoint(ahead);
        EXPECT_NEAR(centre.x, c.width / 2.0f, 1e-2f);
        EXPECT_NEAR(centre.y, c.height / 2.0f, 1e-2f);
        // The z result is the distance along the view direction in world units, not a 0 to 1
        // depth.
        EXPECT_NEAR(centre.z, distance, 1e-4f);

        // 60 degrees vertically: the top edge is tan(30 deg) up per unit ahead, the right edge that times the
        // aspect.
        const float halfHeight = distance * std::tan(glm::radians(30.0f));
        // halfHeight is 12.5 * 0.577 = 7.22. The sideways offset below is that times the aspect:
        // 4.06 at 1080 x 1920 and 12.83 at 1920 x 1080.
        const glm::vec3 top = camera.WorldToScreenPoint(ahead + up * halfHeight);
        EXPECT_NEAR(top.x, c.width / 2.0f, 1e-2f);
        // Screen y grows upward, so the top edge is the full height and not 0.
        EXPECT_NEAR(top.y, float(c.height), 1e-2f);
        const glm::vec3 edge = camera.WorldToScreenPoint(ahead + right * halfHeight * Camera::Aspect());
        EXPECT_NEAR(edge.x, float(c.width), 1e-2f);
        EXPECT_NEAR(edge.y, c.height / 2.0f, 1e-2f);
        EXPECT_NEAR(camera.WorldToScreenPoint(c.position - forward * 3.0f).z, -3, 1e-4f);
        object.DestroyImmediate();
    }
}

TEST_F(CameraTest, MainIsTheNewestLiveCamera) {
    EXPECT_EQ(Camera::Main(), nullptr);
    auto& first = scene.CreateObject("First").AddComponent<Camera>();
    auto& secondObject = scene.CreateObject("Second");
    auto& second = secondObject.AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(), &second);
    // Destroying the newest camera must hand the role back to the older one.
    secondObject.DestroyImmediate();
    EXPECT_EQ(Camera::Main(), &first);
}

}  // namespace
}  // namespace oob
