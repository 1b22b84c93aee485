// What the autoplayer's looks take in of a real level: nothing farther than its reach from the
// character, however far to the side, and nothing behind something solid. The level is a straight road
// that passes a block and, beyond it, a post off the road's edge, then a pane alone, then a pane behind
// a tall wall.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>

#include "Exec.h"
#include "TempDir.h"
#include "app/Autoplayer.h"
#include "app/Game.h"
#include "platform/core/Log.h"

namespace oob {
namespace {

constexpr const char* kLevel = R"({"object": {"name": "Level Looks", "children": [
  {"name": "Path", "id": "path", "components": [{"type": "Path", "points": [[0, 0, 0], [0, 0, 300]]}]},
  {"name": "Road", "template": "levels/segments/road.json", "with": {"at": 0.0, "length": 300, "piece": "levels/pieces/road_lagoon.json"}},
  {"name": "Block", "template": "levels/segments/barrier.json", "with": {"at": 60.0, "side": -1.2, "width": 0.6, "height": 0.5}},
  {"name": "Post", "template": "levels/segments/barrier.json", "with": {"at": 62.0, "side": 2.6, "width": 0.3, "height": 1.0}},
  {"name": "Lone Pane", "template": "levels/segments/pane.json", "with": {"at": 90.0}},
  {"name": "Wall", "template": "levels/segments/barrier.json", "with": {"at": 120.0, "height": 2.8}},
  {"name": "Hidden Pane", "template": "levels/segments/pane.json", "with": {"at": 123.0}},
  {"name": "Finish", "id": "finish", "template": "levels/pieces/finish.json", "components": [{"type": "PathPlacement", "distance": 1.5, "fromEnd": true}]},
  {"name": "Rig", "template": "levels/segments/rig.json", "with": {"water": "materials/water_lagoon.json", "waterAt": 118, "palette": "levels/palettes/lagoon.json"}}
]}})";

TEST(AutoplayerLooks, SeeNoFartherThanTheReachAndNotThroughSomethingSolid) {
    Log::SetEchoToStderr(false);
    TempDir dir;
    const std::filesystem::path content = dir.Path() / "content";
    std::filesystem::copy(OOBLECK_SOURCE_CONTENT, content, std::filesystem::copy_options::recursive);
    // The third entry of the level list, whose replay plays nothing but the start.
    test::WriteText((content / "levels/03-lagoon.json").string(), kLevel);
    Options options;
    options.headless = true;
    options.contentDir = content.string();
    options.level = 2;
    options.memoryStore = true;
    std::ostringstream err;
    int code = 0;
    auto game = Game::Create(options, err, code);
    ASSERT_TRUE(game) << err.str();
    game->ReplaceScript({{7, InputEvent::Kind::Tap, {}, "StartButton"}});

    Autoplayer eye;
    // The post's inner edge is this far to the side of the character's line.
    constexpr float kPostAside = 2.6f - 0.15f;
    float farthest = 0;  // from the character to the farthest barrier part seen
    bool postSeen = false, lonePaneSeen = false, hiddenPaneSeen = false;
    for (int frame = 0; frame < 60 * 30; ++frame) {
        game->Frame(1.0 / 60);
        const Autoplayer::Sight seen = eye.Look(game->GetScene(), frame / 60.0);
        if (!seen.runner) continue;
        const float z = seen.position.z;
        if (z > 116) break;  // the wall is close: the character is about to be knocked over
        if (seen.barrier && z < 60 && seen.barrier->far > seen.barrier->near + 1) {
            // Block and post seen together: the far part is the post, off to the side.
            postSeen = true;
            farthest = std::max(farthest, std::hypot(seen.barrier->far, kPostAside));
        }
        if (seen.pane && z > 70 && z < 90) lonePaneSeen = true;
        if (seen.pane && z > 95) hiddenPaneSeen = true;
    }
    EXPECT_TRUE(postSeen);
    EXPECT_LE(farthest, Autoplayer::kReach + 0.05f) << "a corner look ran past the reach";
    EXPECT_TRUE(lonePaneSeen);
    EXPECT_FALSE(hiddenPaneSeen) << "a pane was seen through the wall in front of it";
}

}  // namespace
}  // namespace oob
