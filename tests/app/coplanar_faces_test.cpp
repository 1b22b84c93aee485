// No two boxes of a level show their tops in one plane over the same ground: the depth test cannot tell
// which is in front, and the picture flickers between them as the camera moves (the finish pad over the
// road's end did). Each level is built as the game builds it and its drawn boxes' tops are sampled.
#include <gtest/gtest.h>

#include <algorithm>
#include <glm/mat4x4.hpp>
#include <sstream>

#include "TempDir.h"
#include "app/Game.h"
#include "platform/core/Log.h"
#include "platform/render/MeshHolder.h"
#include "platform/render/MeshRenderer.h"

namespace oob {
namespace {

struct Box {
    const SceneObject* object;
    const Material* material;
    glm::mat4 world, toLocal;

    bool Holds(glm::vec3 point) const {
        const glm::vec3 local(toLocal * glm::vec4(point, 1));
        return std::abs(local.x) < 0.5f && std::abs(local.y) < 0.5f && std::abs(local.z) < 0.5f;
    }
};

std::vector<Box> DrawnBoxes(const Scene& scene) {
    std::vector<Box> boxes;
    for (std::size_t i = 0; i < scene.RootCount(); ++i) {
        for (const MeshRenderer* renderer : scene.Root(i).GetComponentsInChildren<MeshRenderer>()) {
            const auto* holder = renderer->Object().GetComponent<MeshHolder>();
            if (!holder || holder->mesh != "box" || !renderer->IsEnabled()) continue;
            const glm::mat4 world = renderer->Object().WorldMatrix();
            // Upright boxes only: a top is a face whose normal is the world's up.
            if (std::abs(glm::normalize(glm::vec3(world[1])).y) < 0.999f) continue;
            boxes.push_back({&renderer->Object(), renderer->SharedMaterial().get(), world, glm::inverse(world)});
        }
    }
    return boxes;
}

// A point of a's top that lies inside b's top, away from b's edges, at b's height, and that no box
// covers just above: the two fight there. Tops in one material look the same whichever wins.
bool TopsFight(const Box& a, const Box& b, const std::vector<Box>& all) {
    if (a.material == b.material) return false;
    constexpr int kSteps = 12;
    for (int i = 1; i < kSteps; ++i) {
        for (int j = 1; j < kSteps; ++j) {
            const glm::vec4 local(float(i) / kSteps - 0.5f, 0.5f, float(j) / kSteps - 0.5f, 1);
            const glm::vec3 world(a.world * local);
            const glm::vec3 inB(b.toLocal * glm::vec4(world, 1));
            const glm::vec3 topOfB(b.world * glm::vec4(inB.x, 0.5f, inB.z, 1));
            if (std::abs(inB.x) >= 0.49f || std::abs(inB.z) >= 0.49f || std::abs(topOfB.y - world.y) >= 1e-3f)
                continue;
            const glm::vec3 above = world + glm::vec3(0, 0.02f, 0);
            if (std::none_of(all.begin(), all.end(), [&](const Box& box) { return box.Holds(above); }))
                return true;
        }
    }
    return false;
}

class CoplanarTops : public ::testing::TestWithParam<int> {};

TEST_P(CoplanarTops, NoTwoBoxTopsShareAPlaneWhereTheyOverlap) {
    Log::SetEchoToStderr(false);
    TempDir dir;
    Options options;
    options.headless = true;
    options.contentDir = OOBLECK_SOURCE_CONTENT;
    options.dataDir = dir / "data";
    options.level = GetParam();
    std::ostringstream err;
    int code = 0;
    auto game = Game::Create(options, err, code);
    ASSERT_TRUE(game) << err.str();
    game->Frame(1.0 / 60);
    const std::vector<Box> boxes = DrawnBoxes(game->GetScene());
    ASSERT_GT(boxes.size(), 10u);
    for (std::size_t i = 0; i < boxes.size(); ++i)
        for (std::size_t j = 0; j < boxes.size(); ++j)
            if (i != j && boxes[i].object->Parent() != nullptr && TopsFight(boxes[i], boxes[j], boxes))
                ADD_FAILURE() << boxes[i].object->Parent()->Name() << "/" << boxes[i].object->Name() << " and "
                              << boxes[j].object->Parent()->Name() << "/" << boxes[j].object->Name();
    std::ostringstream out;
    game->Finish(out);
    Log::SetEchoToStderr(true);
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, CoplanarTops, ::testing::Range(0, 10),
                         [](const auto& info) { return "Level" + std::to_string(info.param + 1); });

}  // namespace
}  // namespace oob
