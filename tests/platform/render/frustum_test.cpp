#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/Frustum.h"

namespace oob {
namespace {

// A camera at z = 10 looking down -z, 60 degrees high, square, from 1 to 50 away.
const glm::mat4 kCamera = glm::perspective(glm::radians(60.0f), 1.0f, 1.0f, 50.0f) *
                          glm::lookAt(glm::vec3(0, 0, 10), glm::vec3(0), glm::vec3(0, 1, 0));

Bounds Cube(glm::vec3 centre, float half) { return {centre - glm::vec3(half), centre + glm::vec3(half)}; }

TEST(Frustum, KeepsWhatTheCameraCanSeeAndDropsOnlyWhatItCannot) {
    struct Case {
        const char* what;
        Bounds box;
        bool meets;
    };
    const Case cases[] = {
        {"in front, in the middle", Cube({0, 0, 0}, 1), true},
        {"behind the camera", Cube({0, 0, 14}, 1), false},
        {"nearer than the near plane", Cube({0, 0, 9.5f}, 0.2f), false},
        {"past the far plane", Cube({0, 0, -45}, 1), false},
        {"reaching back over the far plane", Cube({0, 0, -40}, 1.5f), true},
        {"wholly left of the view", Cube({-12, 0, 0}, 1), false},
        {"across the left edge", Cube({-6.2f, 0, 0}, 1), true},
        {"above the view", Cube({0, 9, 0}, 1), false},
        {"around the camera itself", Cube({0, 0, 10}, 3), true},
        {"beyond the top left corner", Cube({-7.5f, 7.5f, 0}, 1), false},
    };
    const Frustum view(kCamera);
    for (const Case& c : cases) EXPECT_EQ(view.Meets(c.box), c.meets) << c.what;
}

TEST(Frustum, AnOrthographicVolumeIsItsBox) {
    // The sun's map: x, y and z in -1..1 of clip space are a box in world space.
    const Frustum map(glm::ortho(-2.0f, 2.0f, -3.0f, 3.0f, 0.0f, 10.0f));
    EXPECT_TRUE(map.Meets(Cube({0, 0, -5}, 0.5f)));
    EXPECT_TRUE(map.Meets(Cube({2.4f, 0, -5}, 0.5f)));
    EXPECT_FALSE(map.Meets(Cube({2.6f, 0, -5}, 0.5f)));
    EXPECT_FALSE(map.Meets(Cube({0, -3.6f, -5}, 0.5f)));
    EXPECT_FALSE(map.Meets(Cube({0, 0, 1}, 0.5f)));
    EXPECT_FALSE(map.Meets(Cube({0, 0, -11}, 0.5f)));
}

TEST(WorldBox, BoundsTheBoxWhereverModelAndBonesTakeIt) {
    const Bounds unit = Cube({0, 0, 0}, 1);
    const glm::mat4 model = glm::translate(glm::mat4(1), {10, 0, 0});
    const Bounds moved = WorldBox(unit, model);
    EXPECT_EQ(moved.min, glm::vec3(9, -1, -1));
    EXPECT_EQ(moved.max, glm::vec3(11, 1, 1));

    // Turned 45 degrees about y: the corners reach sqrt(2) out along x and z.
    const Bounds turned = WorldBox(unit, glm::rotate(glm::mat4(1), glm::radians(45.0f), glm::vec3(0, 1, 0)));
    EXPECT_NEAR(turned.max.x, std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(turned.min.z, -std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(turned.max.y, 1, 1e-5f);

    // Two bones, one raising the skin by 5: the box spans both, then the model moves it.
    const glm::mat4 bones[] = {glm::mat4(1), glm::translate(glm::mat4(1), {0, 5, 0})};
    const Bounds skinned = WorldBox(unit, model, bones);
    EXPECT_EQ(skinned.min, glm::vec3(9, -1, -1));
    EXPECT_EQ(skinned.max, glm::vec3(11, 6, 1));
}

}  // namespace
}  // namespace oob
