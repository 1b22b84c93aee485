// Fitting the sun's shadow map: it must hold every caster's shadow that the camera can see, and no
// more than that, so that its texels stay small.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/ShadowFit.h"

namespace oob {
namespace {

// A runner's camera: behind and above the road, looking along +z at a portrait screen.
ShadowFitInput RunnerView(glm::vec3 light = {0.3f, -1, 0.4f}) {
    ShadowFitInput input;
    input.lightDirection = light;
    input.view = glm::lookAt(glm::vec3(0, 4, -6.5f), glm::vec3(0, 1, 4), glm::vec3(0, 1, 0));
    input.projection = glm::perspective(glm::radians(60.f), 540.f / 960.f, 0.1f, 300.f);
    input.distance = 32;
    return input;
}

Bounds Box(glm::vec3 centre, glm::vec3 half) { return {centre - half, centre + half}; }

bool InMap(const glm::mat4& map, glm::vec3 world) {
    const glm::vec4 p = map * glm::vec4(world, 1);
    const glm::vec3 ndc = glm::vec3(p) / p.w;
    return glm::all(glm::lessThanEqual(glm::abs(ndc), glm::vec3(1.0001f)));
}

// Where a caster's point throws its shadow onto the ground plane y = 0.
glm::vec3 ShadowOnGround(glm::vec3 point, glm::vec3 light) {
    const glm::vec3 d = glm::normalize(light);
    return point + d * (point.y / -d.y);
}

TEST(ShadowFit, NothingToFitWithoutACasterInView) {
    const ShadowFitInput view = RunnerView();
    struct Case {
        const char* what;
        std::vector<Bounds> casters;
    };
    const Case cases[] = {
        {"no casters", {}},
        {"far behind the camera", {Box({0, 1, -60}, glm::vec3(0.5f))}},
        {"beyond the shadow distance", {Box({0, 1, 120}, glm::vec3(0.5f))}},
        {"far off to the side", {Box({80, 1, 10}, glm::vec3(0.5f))}},
    };
    for (const Case& c : cases) EXPECT_FALSE(FitShadow(view, c.casters)) << c.what;
}

TEST(ShadowFit, TheMapHoldsEachCasterAndTheShadowItThrowsOnTheGround) {
    for (glm::vec3 light : {glm::vec3(0.3f, -1, 0.4f), glm::vec3(0, -1, 0), glm::vec3(-0.6f, -0.7f, -0.2f)}) {
        SCOPED_TRACE(testing::Message() << "light " << light.x << ", " << light.y << ", " << light.z);
        const ShadowFitInput view = RunnerView(light);
        const std::vector<Bounds> casters = {Box({0, 1, 0}, {0.4f, 1, 0.4f}), Box({1, 1.5f, 12}, {1.5f, 0.6f, 0.2f})};
        const auto map = FitShadow(view, casters);
        ASSERT_TRUE(map);
        for (const Bounds& caster : casters)
            for (int c = 0; c < 8; ++c) {
                const glm::vec3 corner{c & 1 ? caster.max.x : caster.min.x, c & 2 ? caster.max.y : caster.min.y,
                                       c & 4 ? caster.max.z : caster.min.z};
                EXPECT_TRUE(InMap(map->matrix, corner)) << "caster corner " << c;
                EXPECT_TRUE(InMap(map->matrix, ShadowOnGround(corner, light))) << "its shadow on the ground";
            }
    }
}

TEST(ShadowFit, TheMapIsAsSmallAsTheCastersNotAsTheView) {
    const ShadowFitInput view = RunnerView(glm::vec3(0, -1, 0));
    const auto map = FitShadow(view, std::vector<Bounds>{Box({0, 1, 2}, {0.5f, 1, 0.5f})});
    ASSERT_TRUE(map);
    // Looking straight down, the map's x and y are the world's x and z: a 1-unit caster plus its margins.
    const glm::vec4 left = map->matrix * glm::vec4(-2, 0, 2, 1);
    const glm::vec4 right = map->matrix * glm::vec4(2, 0, 2, 1);
    EXPECT_GT(std::abs(right.x - left.x), 2.0f) << "4 units span more than the whole map (2 in clip space)";
    EXPECT_TRUE(InMap(map->matrix, {0.5f, 0, 2})) << "the caster's edge";
    EXPECT_FALSE(InMap(map->matrix, {0, 0, 6})) << "a bare road ahead";
    // 1.5 units with margins at 64 texels a unit: the map draws on a small corner of its texture.
    EXPECT_EQ(map->texels, 128);
}

TEST(ShadowFit, ACasterPartlyInViewIsCutToTheViewSlice) {
    // A barrier wall running from under the camera far past the shadow distance.
    const ShadowFitInput view = RunnerView(glm::vec3(0, -1, 0));
    const auto map = FitShadow(view, std::vector<Bounds>{Box({0, 1, 100}, {1, 1, 100})});
    ASSERT_TRUE(map);
    EXPECT_TRUE(InMap(map->matrix, {0, 0, 20}));
    EXPECT_FALSE(InMap(map->matrix, {0, 0, 150})) << "beyond the slice, whose far end is 32 units from the eye";
    EXPECT_EQ(map->texels, 1024) << "a long caster takes the whole texture";
}

}  // namespace
}  // namespace oob
