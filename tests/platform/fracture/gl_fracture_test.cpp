// A glass pane breaking, drawn offscreen with the game's glass material: the whole pane lets the
// sky through but pales it, and once broken the sky shows between shards that still read as glass.
// Writes fracture_whole.png and fracture_broken.png for a person to look at.
#include <gtest/gtest.h>

#include "../render/SceneFixture.h"
#include "platform/fracture/Fracture.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/DirectionalLight.h"

namespace oob {
namespace {

class RenderGlFracture : public test::SceneFixture {};

// Over the middle of the screen, where the pane stands: how many pixels differ from `reference`.
int Changed(const Bitmap& image, const Bitmap& reference) {
    int changed = 0;
    for (int y = image.height * 3 / 10; y < image.height * 7 / 10; y += 2)
        for (int x = image.width * 3 / 10; x < image.width * 7 / 10; x += 2) {
            const glm::ivec4 a(image.At(x, y)), b(reference.At(x, y));
            if (std::abs(a.x - b.x) + std::abs(a.y - b.y) + std::abs(a.z - b.z) > 6) ++changed;
        }
    return changed;
}

TEST_F(RenderGlFracture, APaneBreaksIntoShardsThatStillReadAsGlass) {
    PlainSky({0.18f, 0.22f, 0.32f, 1});
    AddCamera({1.2f, 1.8f, 5.5f}, {0, 1.5f, 0});
    SceneObject& sun = scene->CreateObject("Sun");
    sun.SetLocalRotation(glm::quatLookAt(glm::normalize(glm::vec3(-0.4f, -0.8f, -0.5f)), glm::vec3(0, 1, 0)));
    sun.AddComponent<DirectionalLight>();
    SceneObject& road = AddMesh("Road", "box", GameMaterial("ground"), {0, -0.5f, 0}, {6, 1, 12});
    road.AddComponent<BoxCollider>();
    Fracture* fracture;
    SceneObject* pane;
    {
        Scene::Build build(*scene);
        SceneObject& level = scene->CreateObject("Level");
        pane = &AddMesh("Pane", "box", GameMaterial("glass"), {0, 1.5f, 0}, {2.4f, 3, 0.05f}, &level);
        fracture = &pane->AddComponent<Fracture>();
        fracture->shardCount = 20;
        fracture->seed = 11;
    }
    scene->Frame(1.0 / 60);

    pane->SetActive(false);
    const Bitmap sky = DrawAndRead();
    pane->SetActive(true);
    const Bitmap whole = DrawAndRead();
    std::string error;
    ASSERT_TRUE(SaveScreenshot(OOBLECK_RENDER_OUTPUT "/fracture_whole.png", viewport, &error)) << error;
    const glm::ivec4 before(sky.At(sky.width / 2, sky.height / 2)), glass(whole.At(sky.width / 2, sky.height / 2));
    EXPECT_GT(glass.x + glass.y + glass.z, before.x + before.y + before.z + 30) << "glass pales what lies behind";
    EXPECT_LT(glass.x + glass.y + glass.z, 3 * 235) << "but is no white wall";
    EXPECT_GT(Changed(whole, sky), 1500);

    fracture->Activate();
    fracture->Demolish(pane->WorldPosition() + glm::vec3(0, -0.5f, -1.5f), 1);
    for (int i = 0; i < 15; ++i) scene->Frame(1.0 / 60);
    const Bitmap broken = DrawAndRead();
    ASSERT_TRUE(SaveScreenshot(OOBLECK_RENDER_OUTPUT "/fracture_broken.png", viewport, &error)) << error;
    const int changed = Changed(broken, sky);
    EXPECT_LT(changed, Changed(whole, sky) * 9 / 10) << "gaps open between the shards";
    EXPECT_GT(changed, 200) << "the shards are drawn";
}

}  // namespace
}  // namespace oob
