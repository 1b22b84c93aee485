// The sun's shadow as a player sees it: the ground under a caster is darker than the ground beside it,
// only when the caster casts, and the depth pass draws only the casters.
#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "platform/render/DirectionalLight.h"

namespace oob {
namespace {

class RenderGlShadow : public test::SceneFixture {
protected:
    // A wide grey floor, a box hovering over its middle, a sun straight overhead, a camera in front.
    MeshRenderer& Build(bool casts, bool floorReceives = true) {
        PlainSky({0.5f, 0.6f, 0.9f, 1});
        AddCamera({0, 6, 6});
        SceneObject& sun = scene->CreateObject("Sun");
        sun.SetLocalRotation(glm::angleAxis(glm::radians(-90.0f), glm::vec3(1, 0, 0)));
        sun.AddComponent<DirectionalLight>();
        auto floor = Colour({0.8f, 0.8f, 0.8f, 1}, "lit");
        if (!floorReceives) floor->SetFloat("_ReceiveShadows", 0);
        AddMesh("Floor", "box", floor, {0, -0.5f, 0}, {12, 1, 12});
        SceneObject& box = AddMesh("Caster", "box", Colour({0.9f, 0.3f, 0.2f, 1}, "lit"), {0, 1.5f, 0});
        auto* renderer = box.GetComponent<MeshRenderer>();
        renderer->castShadows = casts;
        return *renderer;
    }

    glm::u8vec4 Ground(const Bitmap& image, glm::vec3 world) {
        const glm::vec3 p = Camera::Main()->WorldToScreenPoint(world);
        return PixelAt(image, int(p.x), int(p.y));
    }
};

TEST_F(RenderGlShadow, TheGroundUnderACasterIsDarkOnlyWhileItCasts) {
    struct Case {
        bool casts;
        bool shadowsOn;
        bool receives;  // the floor's material takes shadows (_ReceiveShadows not 0)
        bool dark;
    };
    for (Case c : {Case{true, true, true, true}, Case{false, true, true, false}, Case{true, false, true, false},
                   Case{true, true, false, false}}) {
        SCOPED_TRACE(testing::Message() << "casts " << c.casts << ", shadows on " << c.shadowsOn << ", receives "
                                        << c.receives);
        scene = std::make_unique<Scene>();
        Build(c.casts, c.receives);
        sceneRenderer->SetShadows(c.shadowsOn);
        const Bitmap image = DrawAndRead();
        const glm::u8vec4 under = Ground(image, {0, 0, 0});
        const glm::u8vec4 beside = Ground(image, {2.5f, 0, 0});
        EXPECT_EQ(sceneRenderer->Stats().shadowDraws, c.casts && c.shadowsOn ? 1 : 0);
        if (c.dark) {
            EXPECT_LT(under.x, beside.x * 0.8f) << "in shadow";
            EXPECT_GT(under.x, beside.x * 0.3f) << "a shadow, not a hole: ambient light stays";
        } else {
            EXPECT_NEAR(under.x, beside.x, 3);
        }
    }
    sceneRenderer->SetShadows(true);
}

TEST_F(RenderGlShadow, TheShadowFollowsItsCaster) {
    MeshRenderer& caster = Build(true);
    // The screen is portrait: not far to the side, or the ground there is out of the picture.
    const glm::u8vec4 lit = Ground(DrawAndRead(), {1.2f, 0, 0});
    caster.Object().SetLocalPosition({1.2f, 1.5f, 0});
    const Bitmap moved = DrawAndRead();
    EXPECT_LT(Ground(moved, {1.2f, 0, 0}).x, lit.x * 0.8f) << "now under the box";
    EXPECT_NEAR(Ground(moved, {0, 0, 0}).x, lit.x, 3) << "and no longer where it was";
}

}  // namespace
}  // namespace oob
